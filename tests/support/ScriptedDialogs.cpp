/*
 * Stands in for the application's dialogs in window tests. Each method records what it was asked,
 * then answers from a public queue the test fills beforehand, so no window waits for a user.
 * Questions, file dialogs and modal windows each take the front entry of their own queue, and an
 * empty queue gives No, Cancel or Rejected.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include "app/ui/TFForm.h"

namespace kp::test {

void ScriptedDialogs::Error(QWidget*, const QString& text) { shown.push_back({Kind::Error, S(text)}); }

void ScriptedDialogs::Information(QWidget*, const QString& text) { shown.push_back({Kind::Information, S(text)}); }

bool ScriptedDialogs::Question(QWidget*, const QString& text) {
  shown.push_back({Kind::Question, S(text)});
  // With no answer queued, the test is marked failed but goes on, taking the question as No.
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected question: " << S(text);
    return false;
  }
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<QString> ScriptedDialogs::OpenFile(QWidget*, const QString&, const QString& startDir, const QString&) {
  // The folder is recorded before the queue is checked, so a dialog answered with Cancel still
  // leaves its folder.
  fileDialogFolders.push_back(startDir);
  if (files.empty()) return std::nullopt;
  const std::optional<QString> chosen = files.front();
  files.pop_front();
  // Rebuilt rather than returned as is: GCC 12 at -O3 warns falsely that a copied optional QString may be
  // uninitialised.
  return chosen ? std::optional<QString>(*chosen) : std::nullopt;
}

std::optional<QString> ScriptedDialogs::SaveFile(QWidget* parent, const QString& caption, const QString& startDir,
                                                 const QString& filter) {
  // Shares OpenFile's queue, so open and save dialogs take their answers in one common order.
  return OpenFile(parent, caption, startDir, filter);
}

int ScriptedDialogs::ExecModal(QDialog& window) {
  modalWindows.push_back(S(window.objectName()));
  // FormShow runs as it would on a real show, so the handler sees the form already filled.
  if (auto* form = dynamic_cast<TFForm*>(&window)) form->FormShow();
  if (modal.empty()) return QDialog::Rejected;
  auto handler = std::move(modal.front());
  modal.pop_front();
  return handler(window);
}

void ScriptedDialogs::OpenUrl(const QString& url) { openedUrls.push_back(url); }

std::vector<std::string> ScriptedDialogs::TakeMessages() {
  std::vector<std::string> texts;
  // Questions are kept in shown too, so their texts are returned and cleared as well.
  for (const auto& s : shown) texts.push_back(s.text);
  shown.clear();
  return texts;
}

std::string ScriptedDialogs::LastMessage() const { return shown.empty() ? std::string{} : shown.back().text; }

}  // namespace kp::test
