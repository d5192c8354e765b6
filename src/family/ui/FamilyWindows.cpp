#include "family/ui/FamilyWindows.h"

#include "family/profinet/ui/UProfinetFileName.h"

namespace kp {

const std::vector<FamilyWindow>& FamilyWindows() {
  // Each family adds its windows here, in the order the menu shows them.
  static const std::vector<FamilyWindow> windows{
      {33,  // "PROFINET XML"
       [](AppState& app, Dialogs& dialogs, QWidget* parent) -> TFForm* {
         return new TFProfinetFileName(app, dialogs, parent);
       }},
  };
  return windows;
}

}  // namespace kp
