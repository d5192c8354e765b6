#include "family/ui/FamilyWindows.h"

namespace kp {

const std::vector<FamilyWindow>& FamilyWindows() {
  // Each family adds its windows here, in the order the menu shows them.
  static const std::vector<FamilyWindow> windows{};
  return windows;
}

}  // namespace kp
