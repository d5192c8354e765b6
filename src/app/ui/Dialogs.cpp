#include "app/ui/Dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include <QDialog>
#include "app/Identity.h"

namespace kp {
namespace {

// A message box whose text is shown as plain text: messages quote names and file paths exactly as they are,
// and a name such as "<b>x" must not be read as markup.
int ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, QString::fromLatin1(ProductCode), text, buttons, parent);
  box.setTextFormat(Qt::PlainText);
  return box.exec();
}

}  // namespace

void QtDialogs::Error(QWidget* parent, const QString& text) {
  ShowMessage(parent, QMessageBox::Critical, text, QMessageBox::Ok);
}

void QtDialogs::Information(QWidget* parent, const QString& text) {
  ShowMessage(parent, QMessageBox::Information, text, QMessageBox::Ok);
}

bool QtDialogs::Question(QWidget* parent, const QString& text) {
  return ShowMessage(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::OpenFile(QWidget* parent, const QString& caption, const QString& startDir,
                                           const QString& filter) {
  const QString file = QFileDialog::getOpenFileName(parent, caption, startDir, filter);
  if (file.isEmpty()) return std::nullopt;
  return file;
}

std::optional<QString> QtDialogs::SaveFile(QWidget* parent, const QString& caption, const QString& startDir,
                                           const QString& filter) {
  const QString file = QFileDialog::getSaveFileName(parent, caption, startDir, filter);
  if (file.isEmpty()) return std::nullopt;
  return file;
}

int QtDialogs::ExecModal(QDialog& window) { return window.exec(); }

void QtDialogs::OpenUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

}  // namespace kp
