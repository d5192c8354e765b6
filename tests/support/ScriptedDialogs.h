#pragma once

#include <QDialog>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/Dialogs.h"

namespace kp::test {

// Dialogs for window tests: records every message and question, answers questions and file dialogs from
// queues, and runs modal windows through scripted handlers instead of an event loop.
class ScriptedDialogs final : public Dialogs {
 public:
  enum class Kind { Error, Information, Question };
  struct Shown {
    Kind kind;
    std::string text;
  };

  void Error(QWidget* parent, const QString& text) override;
  void Information(QWidget* parent, const QString& text) override;
  bool Question(QWidget* parent, const QString& text) override;
  std::optional<QString> OpenFile(QWidget* parent, const QString& caption, const QString& startDir,
                                  const QString& filter) override;
  std::optional<QString> SaveFile(QWidget* parent, const QString& caption, const QString& startDir,
                                  const QString& filter) override;
  int ExecModal(QDialog& window) override;
  void OpenUrl(const QString& url) override;

  // Answers for the next questions (true = Yes); a question with no answer queued fails the test.
  std::deque<bool> answers;
  // Answers for the next file dialogs (nothing = Cancel); the folders they started in are recorded.
  std::deque<std::optional<QString>> files;
  std::vector<QString> fileDialogFolders;
  // What the next modal windows do: called with the window after its FormShow; the return value is the
  // window's result. Without a handler the window is cancelled.
  std::deque<std::function<int(QDialog&)>> modal;
  std::vector<std::string> modalWindows;  // object names of the windows shown, in order
  std::vector<QString> openedUrls;

  std::vector<Shown> shown;

  // The texts of every message shown so far, then forgets them.
  std::vector<std::string> TakeMessages();
  // The last message text, or "" when none was shown.
  std::string LastMessage() const;
};

}  // namespace kp::test
