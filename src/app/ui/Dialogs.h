#pragma once

#include <QString>
#include <optional>
#include <string>

#include "app/ui/QtText.h"

class QDialog;
class QWidget;

namespace kp {

// Every message box, question, file dialog, modal window and shell "open" of the program goes through
// this interface: production shows Qt's dialogs, tests script the answers and record what was shown.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Error icon, OK button.
  virtual void Error(QWidget* parent, const QString& text) = 0;
  // Information icon, OK button.
  virtual void Information(QWidget* parent, const QString& text) = 0;
  // Question icon, Yes and No buttons; true for Yes.
  virtual bool Question(QWidget* parent, const QString& text) = 0;
  // An open-file dialog; nothing when cancelled. `filter` in Qt's form ("EDE files (*.csv)").
  virtual std::optional<QString> OpenFile(QWidget* parent, const QString& caption, const QString& startDir,
                                          const QString& filter) = 0;
  // A save-file dialog; nothing when cancelled.
  virtual std::optional<QString> SaveFile(QWidget* parent, const QString& caption, const QString& startDir,
                                          const QString& filter) = 0;
  // Shows a window modally and returns its result (QDialog::Accepted for OK).
  virtual int ExecModal(QDialog& window) = 0;
  // Opens a web address in the user's browser.
  virtual void OpenUrl(const QString& url) = 0;
};

// The real dialogs, on Qt.
class QtDialogs final : public Dialogs {
 public:
  void Error(QWidget* parent, const QString& text) override;
  void Information(QWidget* parent, const QString& text) override;
  bool Question(QWidget* parent, const QString& text) override;
  std::optional<QString> OpenFile(QWidget* parent, const QString& caption, const QString& startDir,
                                  const QString& filter) override;
  std::optional<QString> SaveFile(QWidget* parent, const QString& caption, const QString& startDir,
                                  const QString& filter) override;
  int ExecModal(QDialog& window) override;
  void OpenUrl(const QString& url) override;
};

}  // namespace kp
