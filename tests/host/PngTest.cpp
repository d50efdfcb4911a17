/*
 * Writes a 640 by 400 test picture with WritePng and reads it back with libpng, so that the file
 * is judged by a decoder other than the code under test. Each test works in a fresh temporary
 * directory, which lets it count the files there and notice a temporary one left behind. The
 * failing cases check that an error text comes back and that the directory is as it was before.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "host/GraphicsPlane.h"
#include "host/Png.h"

namespace tavlo::host {
namespace {

constexpr size_t kPixels = static_cast<size_t>(kScreenWidth) * kScreenHeight;

struct ReadBack {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<uint32_t> pixels;
};

// Reads a PNG with libpng's own decoder, as any viewer would.
bool ReadPng(const std::string& path, ReadBack& result) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, so it has to be set before the first
  // call that reads. The structures and the file are released here because the code below is then
  // skipped.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_get_IHDR(png, info, &result.width, &result.height, &result.bitDepth, &result.colourType,
               nullptr, nullptr, nullptr);
  png_bytepp rows = png_get_rows(png, info);
  // Any other format leaves pixels empty, so a comparison with the picture fails instead of
  // reading rows with the wrong width.
  if (result.colourType == PNG_COLOR_TYPE_RGB && result.bitDepth == 8) {
    for (png_uint_32 y = 0; y < result.height; ++y)
      for (png_uint_32 x = 0; x < result.width; ++x) {
        const png_bytep p = rows[y] + 3 * x;
        result.pixels.push_back(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
      }
  }
  // The rows belong to info and go with it, which is why the pixels were copied out first.
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

class PngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X, so it needs a string it may change.
    std::string pattern = (std::filesystem::temp_directory_path() / "pngtest-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    for (size_t i = 0; i < kPixels; ++i) {
      const uint32_t x = i % kScreenWidth, y = static_cast<uint32_t>(i / kScreenWidth);
      // Red follows x, green y and blue both, so swapped channels or shifted rows show up. At x =
      // 300, y = 5 the value is 0x2C0529.
      pixels_.push_back((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF));
    }
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  size_t FilesInDir() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                             std::filesystem::directory_iterator()));
  }

  std::filesystem::path dir_;
  std::vector<uint32_t> pixels_;
};

TEST_F(PngTest, WritesRgbPixelsThatReadBack) {
  const std::string path = (dir_ / "screen.png").string();
  std::string error;
  ASSERT_TRUE(WritePng(path, pixels_, error)) << error;
  ReadBack back;
  ASSERT_TRUE(ReadPng(path, back));
  EXPECT_EQ(back.width, 640u);
  EXPECT_EQ(back.height, 400u);
  EXPECT_EQ(back.bitDepth, 8);
  EXPECT_EQ(back.colourType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(back.pixels, pixels_);
  EXPECT_EQ(FilesInDir(), 1u);  // no temporary left behind
}

TEST_F(PngTest, ReplacesAnExistingFile) {
  const std::string path = (dir_ / "screen.png").string();
  std::ofstream(path) << "old";
  std::string error;
  ASSERT_TRUE(WritePng(path, pixels_, error)) << error;
  ReadBack back;
  ASSERT_TRUE(ReadPng(path, back));
  EXPECT_EQ(back.pixels, pixels_);
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(PngTest, WrongSizeFailsAndKeepsTheOldFile) {
  const std::string path = (dir_ / "screen.png").string();
  std::ofstream(path) << "old";
  std::string error;
  // One pixel short of the 256 000 that a screen has.
  pixels_.pop_back();
  EXPECT_FALSE(WritePng(path, pixels_, error));
  EXPECT_FALSE(error.empty());
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "old");
}

TEST_F(PngTest, MissingDirectoryIsReported) {
  std::string error;
  EXPECT_FALSE(WritePng((dir_ / "no" / "screen.png").string(), pixels_, error));
  EXPECT_NE(error.find("screen.png"), std::string::npos) << error;
  // The missing directory is not created on the way.
  EXPECT_EQ(FilesInDir(), 0u);
}

}  // namespace
}  // namespace tavlo::host
