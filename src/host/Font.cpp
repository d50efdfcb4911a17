#include "host/Font.h"

// Placeholder until the Unifont reader lands: blank glyphs.
namespace tavlo::host {
namespace {
class BlankFont final : public Font {
 public:
  const HalfGlyph& HalfWidth(uint8_t) const override { return blank_; }
  const FullGlyph* FullWidth(uint8_t, uint8_t) const override { return nullptr; }

 private:
  HalfGlyph blank_{};
};
}  // namespace

std::unique_ptr<Font> Font::Load() { return BuiltIn(); }
std::unique_ptr<Font> Font::LoadHexFile(const std::string&) { return BuiltIn(); }
std::unique_ptr<Font> Font::BuiltIn() { return std::make_unique<BlankFont>(); }

}  // namespace tavlo::host
