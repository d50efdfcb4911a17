#pragma once

#include <cstdint>

// The click song of kebri's timing tests: after two seconds, kClicks wood
// blocks, the gaps between them (milliseconds) in this order, over and over.
constexpr int kClicks = 48;
constexpr uint32_t kClickGaps[5] = {117, 121, 125, 119, 123};
constexpr uint32_t kClickStartMs = 2000;
