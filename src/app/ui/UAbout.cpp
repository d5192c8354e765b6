/*
 * Builds the fixed-size About window with the product's identity and a home-page link. The link
 * and the logo both open the same address through Dialogs, so tests can record it.
 */
#include "app/ui/UAbout.h"

#include <QLabel>
#include <QPushButton>

#include "app/Identity.h"
#include "app/ui/Style.h"

namespace kp {

QString HomePageUrl() {
  return QString::fromLatin1(MakerServer) + QString::fromLatin1(HomePagePath) + QString::fromLatin1(ProductCode);
}

TFAbout::TFAbout(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("TFAbout"));
  setModal(true);
  ApplyProgramStyle(*this);
  setFixedSize(406, 148);
  setWindowTitle(QStringLiteral("About"));

  auto* logo = new QLabel(QStringLiteral("Quorvane"), this);
  logo->setObjectName(QStringLiteral("Img_Logo"));
  StyleCodeLabel(*logo, 22);
  logo->move(12, 12);
  logo->setCursor(Qt::PointingHandCursor);

  // Adds a caption at x 160 and its bold value at x 270; the value is named after the trimmed
  // caption, as in "Software Code :".
  const auto pair = [this](const QString& caption, const QString& value, int top) {
    auto* c = new QLabel(caption, this);
    c->move(160, top);
    auto* v = new QLabel(value, this);
    v->setObjectName(caption.trimmed());
    QFont bold = v->font();
    bold.setBold(true);
    v->setFont(bold);
    v->move(270, top);
  };
  auto* product = new QLabel(QStringLiteral("Software Tessarin ") + QString::fromLatin1(ProductDescription), this);
  product->setObjectName(QStringLiteral("L_Product"));
  product->move(160, 12);
  pair(QStringLiteral("Software Code : "), QString::fromLatin1(ProductCode), 36);
  pair(QStringLiteral("Version :"), QString::fromLatin1(SoftwareVersion), 54);
  pair(QStringLiteral("Document Code :"), QString::fromLatin1(DocumentCode), 72);

  auto* web =
      new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(HomePageUrl(), QString::fromLatin1(MakerServer)), this);
  web->setObjectName(QStringLiteral("L_Web"));
  web->setGeometry(120, 124, 278, 16);
  web->setAlignment(Qt::AlignRight);
  // The handler ignores the link's href and always opens HomePageUrl, so the logo's href "home"
  // only makes the text clickable.
  connect(web, &QLabel::linkActivated, this, [this] { L_QuorvaneClick(); });
  connect(logo, &QLabel::linkActivated, this, [this] { L_QuorvaneClick(); });
  // The logo becomes a link only after the plain text has sized and styled it, which lets
  // linkActivated fire; the inline style keeps the link grey and without underline.
  logo->setText(QStringLiteral("<a href=\"home\" style=\"text-decoration:none;color:#808080\">Quorvane</a>"));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("Btn_OK"));
  ok->setGeometry(12, 112, 75, 25);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TFAbout::L_QuorvaneClick() { dialogs_.OpenUrl(HomePageUrl()); }

}  // namespace kp
