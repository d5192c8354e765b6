/*
 * Shows the file name as three parts in a fixed-size dialog, with only the middle part editable.
 * On OK it composes the name, closes and runs a save dialog for the folder. The date part is
 * computed once in the constructor and kept only as the text of L_XML_Fix2. Btn_OK_Click reads it
 * back from that label, so the name carries the window's creation date. ChooseFolder uses
 * Name_File_XML, which Btn_OK_Click sets before calling it.
 */
#include "family/profinet/ui/UProfinetFileName.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <system_error>

#include "family/profinet/ProfinetFileName.h"

namespace kp {
namespace {

// Goes through UTF-16, so non-ASCII path characters reach Qt unchanged.
QString QPath(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  // Every label is 16 pixels high; only position and width vary.
  label->setGeometry(left, top, width, 16);
  return label;
}

}  // namespace

TFProfinetFileName::TFProfinetFileName(AppState& app, Dialogs& dialogs, QWidget* parent)
    : TFProfinetFileName(app, dialogs, LocalDateToday(), parent) {}

TFProfinetFileName::TFProfinetFileName(AppState& app, Dialogs& dialogs, std::chrono::year_month_day created,
                                       QWidget* parent)
    : TFForm(app, dialogs, parent) {
  setObjectName(QStringLiteral("TFProfinetFileName"));
  setFixedSize(540, 205);
  QWidget* body = Body();
  L_Select_Name = MakeLabel(body, "L_Select_Name", 16, 8, 508);
  L_FixPart_1 = MakeLabel(body, "L_FixPart_1", 16, 38, 160);
  L_UsedPart = MakeLabel(body, "L_UsedPart", 184, 38, 200);
  L_FixPart_2 = MakeLabel(body, "L_FixPart_2", 392, 38, 132);
  L_XML_Fix1 = MakeLabel(body, "L_XML_Fix1", 16, 62, 168);
  // The length is passed explicitly because a string_view need not be null-terminated.
  L_XML_Fix1->setText(QString::fromLatin1(kProfinetFixedPart1.data(), static_cast<int>(kProfinetFixedPart1.size())));
  E_XML_User = new QLineEdit(body);
  E_XML_User->setObjectName(QStringLiteral("E_XML_User"));
  E_XML_User->setGeometry(184, 59, 200, 21);
  L_XML_Fix2 = MakeLabel(body, "L_XML_Fix2", 392, 62, 132);
  // This label text is the only copy of the date part; Btn_OK_Click reads it back from here.
  L_XML_Fix2->setText(Q(ProfinetDatePart(created)));

  Btn_OK = PanelButton("Btn_OK", 296);
  Btn_Cancel = PanelButton("Btn_Cancel", 414);
  connect(Btn_OK, &QPushButton::clicked, this, &TFProfinetFileName::Btn_OK_Click);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Run once here so all texts are set before the window is first shown.
  TFProfinetFileName::Set_Lang();
}

void TFProfinetFileName::Set_Lang() {
  setWindowTitle(QText(2200));
  L_SW_Desc->setText(QText(2201));
  L_Select_Name->setText(QText(2202));
  L_FixPart_1->setText(QText(2203));
  L_UsedPart->setText(QText(2204));
  L_FixPart_2->setText(QText(2205));
  Btn_OK->setText(QText(2206));
  Btn_Cancel->setText(QText(2207));
}

void TFProfinetFileName::Btn_OK_Click() {
  // An empty or blank user part yields the fixed part directly followed by the date part, e.g.
  // "...Quorvane--" then the digits.
  Name_File_XML = ComposeProfinetFileName(S(E_XML_User->text()), S(L_XML_Fix2->text()));
  // accept() runs first, so the save dialog opens after this window has closed, parented to this
  // window's parent.
  accept();
  ChooseFolder();
}

void TFProfinetFileName::ChooseFolder() {
  // Cleared first so a cancelled save dialog leaves Target_File_XML empty.
  Target_File_XML.clear();
  const QString name = Q(Name_File_XML);
  const std::filesystem::path fileName(name.toStdU16String());
  // The dialog opens in the configuration's folder with the composed name filled in and listed.
  const std::optional<QString> chosen =
      dialogs_.SaveFile(parentWidget(), QText(2200), QPath(app_.workspace.projectDir / fileName),
                        QStringLiteral("PROFINET XML (*.xml) (%1)").arg(name));
  if (!chosen) return;
  // Whatever name was typed in the save dialog, the file keeps the composed one.
  Target_File_XML = std::filesystem::path(chosen->toStdU16String()).parent_path() / fileName;
  std::error_code error;
  // The error_code form of exists does not throw; a failed check yields false, so the question is
  // skipped.
  if (std::filesystem::exists(Target_File_XML, error)) dialogs_.Question(parentWidget(), QText(2208));
  // The description file's contents are not part of this build: neither answer writes anything.
}

}  // namespace kp
