#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lang/AddedTexts.h"

class QWidget;

namespace kp {

struct AppState;
class Dialogs;
class TFForm;

// One editor or generator of the sibling products, as the main window offers it under --family: the text
// index of its caption and how it is created (at start-up, like every window; it loads nothing before it is
// shown), or, for an action without a window of its own (a file generator), what choosing it runs.
struct FamilyWindow {
  std::int32_t caption = 0;
  std::function<TFForm*(AppState& app, Dialogs& dialogs, QWidget* parent)> create;
  // Set instead of `create` for an action.
  std::function<void(AppState& app, Dialogs& dialogs, QWidget* parent)> run{};
  // A caption from the catalogue of added texts instead of the text table (a window this program added).
  std::optional<Added> addedCaption{};
};

// The caption the list shows for an entry, in the language in use.
std::string FamilyCaption(const AppState& app, const FamilyWindow& entry);

// Every sibling window in the order they are offered.
const std::vector<FamilyWindow>& FamilyWindows();

}  // namespace kp
