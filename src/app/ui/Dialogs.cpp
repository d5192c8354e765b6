#include "app/ui/Dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include <QDialog>
#include "app/Identity.h"

namespace kp {

void QtDialogs::Error(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QString::fromLatin1(ProductCode), text, QMessageBox::Ok);
}

void QtDialogs::Information(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QString::fromLatin1(ProductCode), text, QMessageBox::Ok);
}

bool QtDialogs::Question(QWidget* parent, const QString& text) {
  return QMessageBox::question(parent, QString::fromLatin1(ProductCode), text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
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
