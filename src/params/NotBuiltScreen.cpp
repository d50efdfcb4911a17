/*
 * Loops on key waits, putting the flag back to 100 each time, until the common keys set it to -1.
 */
#include "params/NotBuiltScreen.h"

#include <string>

namespace tavlo::params {

ScreenEnd NotBuiltScreen::Run() {
  constexpr int kScreenFlag = 100;
  std::string pending;
  for (;;) {
    console_.WaitKey(pending);
    int flag = kScreenFlag;
    host_.CommonKeys(flag);
    if (flag == -1) return ScreenEnd::Key;
  }
}

}  // namespace tavlo::params
