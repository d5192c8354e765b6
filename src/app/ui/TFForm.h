#pragma once

#include <QDialog>

#include "app/AppState.h"
#include "app/ui/Dialogs.h"

class QLabel;
class QPushButton;
class QWidget;

namespace kp {

// Base of every window but the main one: a modal dialog with the program's title area (ProductCode in
// L_SW_Code, a description in L_SW_Desc) above its body and a button panel below it. A window loads its
// data in FormShow (called whenever it is shown) and applies its texts in Set_Lang.
class TFForm : public QDialog {
  Q_OBJECT

 public:
  TFForm(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  // Called each time the window is shown, before the user sees it.
  virtual void FormShow() {}
  // Copies the window's texts from the text table into its controls.
  virtual void Set_Lang() = 0;

  QLabel* L_SW_Code;
  QLabel* L_SW_Desc;

 protected:
  void showEvent(QShowEvent* event) override;

  // The title area, the body for the window's own controls and the bottom panel for its buttons.
  QWidget* Body() const { return body_; }
  QWidget* ButtonPanel() const { return buttons_; }
  // A button of the bottom panel, 110 x 28 pixels at `left`; it never takes Enter as the window's default
  // button (Enter belongs to the grids and fields).
  QPushButton* PanelButton(const char* name, int left) const;
  const std::string& Text(std::int32_t index) const { return app_.Text(index); }
  QString QText(std::int32_t index) const { return Q(app_.Text(index)); }

  AppState& app_;
  Dialogs& dialogs_;

 private:
  QWidget* body_;
  QWidget* buttons_;
};

}  // namespace kp
