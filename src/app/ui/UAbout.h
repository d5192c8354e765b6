#pragma once

#include <QDialog>

#include "app/ui/Dialogs.h"

namespace kp {

// The fixed About window: product, software code, version and document code (not translated).
class TFAbout : public QDialog {
  Q_OBJECT

 public:
  TFAbout(Dialogs& dialogs, QWidget* parent = nullptr);

  void L_QuorvaneClick();

 private:
  Dialogs& dialogs_;
};

// The maker's home page for this product.
QString HomePageUrl();

}  // namespace kp
