/*
 * Builds the options window as three tabs: language, connection and version check, and editing
 * conveniences. Create_Lang_List collects the language files from the workspace's language folders
 * into SL_Languages. Update_Lang_Page shows them six per page as a flag and a name, and a left
 * click on either is routed by eventFilter to LangClick. LangClick reloads the shared text table
 * at once and calls changeLanguage_ so every window relabels. Settings and options are written
 * only by Btn_OKClick. The on-demand version check runs asynchronously, and FormShow's counter
 * shown_ discards replies meant for an earlier showing.
 */
#include "app/ui/USoftOptions.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <filesystem>

#include "app/Identity.h"

namespace kp {
namespace {

// Number of flag-and-name slots on one language page; page and index arithmetic below all divide
// by it.
constexpr int kSlotsPerPage = 6;
// Every offered name ends with this, so stripping its length yields the language name.
constexpr std::string_view kLanguageExtension = ".lng";

// Positions of the six slots on the language page: picture, then label.
constexpr std::array<QPoint, kSlotsPerPage> kPicturePositions = {QPoint(24, 40),  QPoint(26, 94),  QPoint(24, 148),
                                                                 QPoint(254, 40), QPoint(254, 94), QPoint(254, 148)};
constexpr std::array<QPoint, kSlotsPerPage> kLabelPositions = {QPoint(80, 56),  QPoint(80, 110),  QPoint(80, 164),
                                                               QPoint(310, 56), QPoint(310, 110), QPoint(310, 164)};

// A language file that may be offered: a plain file (not a link), not read-only, named NAME.lng with a
// non-empty NAME.
bool IsOfferedLanguageFile(const std::filesystem::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  // The length test rejects a bare ".lng", whose name would be empty; "it.lng" passes.
  if (name.size() <= kLanguageExtension.size() || !name.ends_with(kLanguageExtension)) return false;
  std::error_code error;
  // symlink_status examines the entry itself, so a link is rejected even when it points to a
  // regular file.
  const auto status = entry.symlink_status(error);
  if (error || status.type() != std::filesystem::file_type::regular) return false;
  // Only the owner-write bit is tested; a file lacking it is not offered.
  return (status.permissions() & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
}

// The flag of a language: NAME.bmp, else DefaultFlag.bmp, each looked up in the language folders in order; a
// null picture when none can be read.
QPixmap LoadFlag(const std::vector<std::filesystem::path>& languageDirs, const std::string& language) {
  // The language's own flag is searched in every folder before DefaultFlag.bmp, so NAME.bmp in a
  // later folder beats DefaultFlag.bmp in the first.
  for (const std::string& name : {language + ".bmp", std::string("DefaultFlag.bmp")}) {
    for (const std::filesystem::path& dir : languageDirs) {
      const std::filesystem::path file = dir / name;
      std::error_code error;
      if (!std::filesystem::is_regular_file(file, error)) continue;
      QPixmap picture;
      // A file that exists but cannot be decoded is skipped and the next folder is tried.
      if (picture.load(Q(file.string()))) return picture;
    }
  }
  return {};
}

// The download page is the server prefix followed by the page path.
QString DownloadPageUrl() { return QString::fromLatin1(MakerServer) + QString::fromLatin1(DownloadPagePath); }

}  // namespace

// changeLanguage_ may be empty; LangClick then relabels only this window.
TFSoftOptions::TFSoftOptions(AppState& app, Dialogs& dialogs, std::function<void()> changeLanguage, QWidget* parent)
    : TFForm(app, dialogs, parent), changeLanguage_(std::move(changeLanguage)) {
  setObjectName(QStringLiteral("TFSoftOptions"));
  setFixedSize(509, 373);
  // The table-editing conveniences are never remembered: off at every start.
  app_.options = RuntimeOptions{};

  PC_Options = new QTabWidget(Body());
  PC_Options->setObjectName(QStringLiteral("PC_Options"));
  PC_Options->setGeometry(8, 4, 493, 276);

  TS_Language = new QWidget();
  TS_Language->setObjectName(QStringLiteral("TS_Language"));
  L_Sel_Lang = new QLabel(TS_Language);
  L_Sel_Lang->setObjectName(QStringLiteral("L_Sel_Lang"));
  L_Sel_Lang->setGeometry(24, 12, 440, 16);
  // Slot k gets its picture and label positions from the two tables at index k, and I_L and L_L
  // keep the same index.
  for (int k = 0; k < kSlotsPerPage; ++k) {
    auto* picture = new QLabel(TS_Language);
    picture->setObjectName(QStringLiteral("I_L%1").arg(k + 1));
    picture->setGeometry(QRect(kPicturePositions[static_cast<std::size_t>(k)], QSize(48, 48)));
    picture->setAlignment(Qt::AlignCenter);
    auto* label = new QLabel(TS_Language);
    label->setTextFormat(Qt::PlainText);  // a language's file name, never markup
    label->setObjectName(QStringLiteral("L_L%1").arg(k + 1));
    label->setGeometry(QRect(kLabelPositions[static_cast<std::size_t>(k)], QSize(160, 16)));
    for (QLabel* slot : {picture, label}) {
      slot->setCursor(Qt::PointingHandCursor);
      // Both the picture and the label of a slot go through eventFilter, so a click on either
      // selects the same language.
      slot->installEventFilter(this);
    }
    I_L[static_cast<std::size_t>(k)] = picture;
    L_L[static_cast<std::size_t>(k)] = label;
  }
  Btn_Prev = new QPushButton(TS_Language);
  Btn_Prev->setObjectName(QStringLiteral("Btn_Prev"));
  Btn_Prev->setGeometry(12, 204, 90, 25);
  L_Page_Lang = new QLabel(TS_Language);
  L_Page_Lang->setObjectName(QStringLiteral("L_Page_Lang"));
  L_Page_Lang->setGeometry(200, 212, 150, 16);
  Btn_Next = new QPushButton(TS_Language);
  Btn_Next->setObjectName(QStringLiteral("Btn_Next"));
  Btn_Next->setGeometry(379, 205, 90, 25);
  // Both buttons share one handler, which tells them apart by the sender passed here.
  connect(Btn_Prev, &QPushButton::clicked, this, [this] { Btn_NextClick(Btn_Prev); });
  connect(Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(Btn_Next); });
  PC_Options->addTab(TS_Language, QString());

  TS_Con_Options = new QWidget();
  TS_Con_Options->setObjectName(QStringLiteral("TS_Con_Options"));
  CB_En_Con = new QCheckBox(TS_Con_Options);
  CB_En_Con->setObjectName(QStringLiteral("CB_En_Con"));
  CB_En_Con->setGeometry(24, 24, 440, 20);
  CB_Update = new QCheckBox(TS_Con_Options);
  CB_Update->setObjectName(QStringLiteral("CB_Update"));
  CB_Update->setGeometry(48, 52, 416, 20);
  Btn_Check_Update = new QPushButton(TS_Con_Options);
  Btn_Check_Update->setObjectName(QStringLiteral("Btn_Check_Update"));
  Btn_Check_Update->setGeometry(24, 92, 200, 25);
  LL_Check_Update = new QLabel(TS_Con_Options);
  LL_Check_Update->setObjectName(QStringLiteral("LL_Check_Update"));
  LL_Check_Update->setGeometry(24, 132, 440, 16);
  connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
  connect(LL_Check_Update, &QLabel::linkActivated, this, &TFSoftOptions::LL_Check_UpdateLinkClick);
  PC_Options->addTab(TS_Con_Options, QString());
  PC_Options->setTabVisible(1, true);

  TS_Soft_Settings = new QWidget();
  TS_Soft_Settings->setObjectName(QStringLiteral("TS_Soft_Settings"));
  CB_Soft_Set_Jump_Table = new QCheckBox(TS_Soft_Settings);
  CB_Soft_Set_Jump_Table->setObjectName(QStringLiteral("CB_Soft_Set_Jump_Table"));
  CB_Soft_Set_Jump_Table->setGeometry(24, 24, 440, 20);
  CB_DoubleClick_Auto_Size = new QCheckBox(TS_Soft_Settings);
  CB_DoubleClick_Auto_Size->setObjectName(QStringLiteral("CB_DoubleClick_Auto_Size"));
  CB_DoubleClick_Auto_Size->setGeometry(24, 52, 440, 20);
  PC_Options->addTab(TS_Soft_Settings, QString());

  // Each of the four boxes re-evaluates the enabling; only the first two affect it.
  for (QCheckBox* box : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size}) {
    connect(box, &QCheckBox::toggled, this, &TFSoftOptions::CB_En_ConClick);
  }

  Btn_OK = new QPushButton(ButtonPanel());
  Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
  Btn_OK->setGeometry(335, 8, 75, 25);
  Btn_Cancel = new QPushButton(ButtonPanel());
  Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  Btn_Cancel->setGeometry(418, 8, 75, 25);
  connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

  Set_Lang();
}

// Besides the constructor, changeLanguage_ also reaches this after a language switch. A check
// result already shown is rendered again so its text follows the new language.
void TFSoftOptions::Set_Lang() {
  setWindowTitle(QText(300));
  L_SW_Desc->setText(QText(301));
  PC_Options->setTabText(0, QText(302));
  PC_Options->setTabText(1, QText(303));
  PC_Options->setTabText(2, QText(319));
  Btn_Prev->setText(QText(307));
  Btn_Next->setText(QText(308));
  CB_En_Con->setText(QText(309));
  CB_Update->setText(QText(310));
  Btn_Check_Update->setText(QText(311));
  Btn_OK->setText(QText(312));
  Btn_Cancel->setText(QText(313));
  CB_Soft_Set_Jump_Table->setText(QText(320));
  CB_DoubleClick_Auto_Size->setText(QText(321));
  ShowPageLabels(Show_Page);
  if (lastCheck_) ShowCheckResult();
}

// Each showing starts from the stored settings and forgets the previous check result. Incrementing
// shown_ makes any reply still pending from an earlier showing stale.
void TFSoftOptions::FormShow() {
  Language_In_Use = app_.settings.languageName;
  Create_Lang_List();
  LL_Check_Update->hide();
  lastCheck_.reset();
  checkRunning_ = false;
  ++shown_;
  PC_Options->setCurrentWidget(TS_Language);
  CB_En_Con->setChecked(app_.settings.enableInternet);
  CB_Update->setChecked(app_.settings.enableUpdate);
  CB_Soft_Set_Jump_Table->setChecked(app_.options.enterJumpsToNextField);
  CB_DoubleClick_Auto_Size->setChecked(app_.options.autoSizeOnDoubleClick);
  // setChecked emits toggled only when the state changes, so the enabling is refreshed explicitly
  // here.
  Update_CheckBox();
}

void TFSoftOptions::Create_Lang_List() {
  SL_Languages.clear();
  // The user's language folder and, when installed, the shipped one; a name in both is offered once.
  for (const std::filesystem::path& dir : app_.workspace.LanguageDirs()) {
    std::error_code error;
    // An error, such as a missing folder, ends the scan of that folder only; the next folder is
    // still read.
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
      if (!IsOfferedLanguageFile(*it)) continue;
      std::string name = it->path().filename().string();
      // Only the file name is stored, so a name present in both folders appears once, placed where
      // the first folder met it before sorting.
      if (std::find(SL_Languages.begin(), SL_Languages.end(), name) == SL_Languages.end()) {
        SL_Languages.push_back(std::move(name));
      }
    }
  }
  // Names equal apart from case, such as "de.lng" and "DE.lng", are ordered by bytes, so the order
  // never depends on the scan.
  std::sort(SL_Languages.begin(), SL_Languages.end(), [](const std::string& a, const std::string& b) {
    const int order = QString::compare(Q(a), Q(b), Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
  });
  Show_Page = 1;
  Update_Lang_Page(1);
}

// Rounds up: 13 files give (13 + 5) / 6 = 3 pages; no files give 0.
int TFSoftOptions::Pages() const { return (static_cast<int>(SL_Languages.size()) + kSlotsPerPage - 1) / kSlotsPerPage; }

void TFSoftOptions::ShowPageLabels(int p) {
  L_Sel_Lang->setText(QText(304) + Q(Language_In_Use));
  L_Page_Lang->setText(QText(305) + QString::number(p) + QText(306) + QString::number(Pages()));
}

void TFSoftOptions::Update_Lang_Page(int p) {
  ShowPageLabels(p);
  const int pages = Pages();
  // With one page both buttons hide. With no files Pages() is 0, so Next stays visible, but
  // Btn_NextClick keeps page 1.
  Btn_Prev->setVisible(p != 1);
  Btn_Next->setVisible(p != pages);
  // For example, 13 files on page 3 give 13 - 12 = 1 filled slot; the other five are hidden.
  const int shown = std::min(static_cast<int>(SL_Languages.size()) - (p - 1) * kSlotsPerPage, kSlotsPerPage);
  for (int k = 0; k < kSlotsPerPage; ++k) {
    QLabel* picture = I_L[static_cast<std::size_t>(k)];
    QLabel* label = L_L[static_cast<std::size_t>(k)];
    if (k >= shown) {
      picture->hide();
      label->hide();
      continue;
    }
    const std::string& file = SL_Languages[static_cast<std::size_t>((p - 1) * kSlotsPerPage + k)];
    // Every entry passed IsOfferedLanguageFile, so it is longer than the extension and ends with
    // it.
    const std::string name = file.substr(0, file.size() - kLanguageExtension.size());
    label->setText(Q(name));
    label->show();
    const QPixmap flag = LoadFlag(app_.workspace.LanguageDirs(), name);
    // Without a readable flag only the picture hides; the name stays visible and clickable.
    if (flag.isNull()) {
      picture->clear();
      picture->hide();
    } else {
      // Only pictures larger than 48 px on either side are scaled, keeping proportions: 64x40
      // becomes 48x30; smaller ones are shown as they are.
      picture->setPixmap(flag.width() > 48 || flag.height() > 48
                             ? flag.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : flag);
      picture->show();
    }
  }
}

// Next advances only while a later page exists, and Prev stops at page 1. The page is redrawn in
// every case.
void TFSoftOptions::Btn_NextClick(QPushButton* sender) {
  if (sender == Btn_Next) {
    if (Pages() >= Show_Page + 1) ++Show_Page;
  } else if (Show_Page - 1 > 0) {
    --Show_Page;
  }
  Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int slot) {
  if (slot < 1 || slot > kSlotsPerPage) return;
  // Slots count from 1 within the page: page 2, slot 3 gives index 6 + 2 = 8. An index past the
  // list, from an empty slot, is ignored.
  const auto index = static_cast<std::size_t>((Show_Page - 1) * kSlotsPerPage + slot - 1);
  if (index >= SL_Languages.size()) return;
  const std::string& file = SL_Languages[index];
  const std::string name = file.substr(0, file.size() - kLanguageExtension.size());
  // Declining leaves the text table, Language_In_Use and every window unchanged.
  if (!dialogs_.Question(this, QText(316) + Q(Language_In_Use) + QText(317) + Q(name) + QText(318))) return;

  // The remembered language (settings) changes only on OK; the loader works on a copy of the name. Should
  // the file have vanished since the list was made, the loader falls back to English, and so does the
  // language in use, so that the window never names a language whose texts are not shown.
  std::string loaded = name;
  app_.texts.LoadLanguage(app_.workspace.LanguageDirs(), loaded);
  Language_In_Use = loaded;
  if (changeLanguage_) {
    changeLanguage_();
  } else {
    Set_Lang();
  }
  // The page labels are redrawn with the updated Language_In_Use.
  ShowPageLabels(Show_Page);
}

// The update box works only with the connection enabled, and the check button works only when that
// box is usable and ticked. When disabled, a box keeps its tick, and OK still stores it.
void TFSoftOptions::Update_CheckBox() {
  CB_Update->setEnabled(CB_En_Con->isChecked());
  Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked());
}

void TFSoftOptions::CB_En_ConClick() { Update_CheckBox(); }

// Only a newer version gets a rich-text link, with URL and caption HTML-escaped; otherwise the
// translated text is shown as plain text.
void TFSoftOptions::ShowCheckResult() {
  if (lastCheck_.value_or(false)) {
    LL_Check_Update->setTextFormat(Qt::RichText);
    LL_Check_Update->setText(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(DownloadPageUrl().toHtmlEscaped(), QText(314).toHtmlEscaped()));
  } else {
    LL_Check_Update->setTextFormat(Qt::PlainText);
    LL_Check_Update->setText(QText(315));
  }
}

void TFSoftOptions::Btn_Check_UpdateClick() {
  // One check at a time: the window keeps working, and the reply shows the result when it arrives.
  if (checkRunning_) return;
  // With no check function set, the answer "no newer version" is shown at once.
  if (!checkVersion) {
    CheckAnswered(false);
    return;
  }
  checkRunning_ = true;
  // The QPointer turns null if the window is destroyed. The captured shown_ lets a reply arriving
  // after a reopen be dropped, because FormShow has already reset checkRunning_.
  checkVersion([window = QPointer<TFSoftOptions>(this), showing = shown_](bool newer) {
    if (!window || window->shown_ != showing) return;  // closed, or opened again since the click
    window->checkRunning_ = false;
    window->CheckAnswered(newer);
  });
}

// The result is kept in lastCheck_ so Set_Lang can redraw it in another language.
void TFSoftOptions::CheckAnswered(bool newer) {
  lastCheck_ = newer;
  ShowCheckResult();
  LL_Check_Update->show();
}

// The link carries the download page URL that ShowCheckResult put in its href.
void TFSoftOptions::LL_Check_UpdateLinkClick(const QString& link) { dialogs_.OpenUrl(link); }

// This is the only place settings and options change. The main window saves the settings file
// after an accepted dialog; Cancel keeps a loaded language only until the program ends.
void TFSoftOptions::Btn_OKClick() {
  app_.settings.languageName = Language_In_Use;
  app_.settings.enableInternet = CB_En_Con->isChecked();
  app_.settings.enableUpdate = CB_Update->isChecked();
  app_.options.enterJumpsToNextField = CB_Soft_Set_Jump_Table->isChecked();
  app_.options.autoSizeOnDoubleClick = CB_DoubleClick_Auto_Size->isChecked();
  accept();
}

bool TFSoftOptions::eventFilter(QObject* watched, QEvent* event) {
  // A left release on any of the twelve slot labels selects that slot and is consumed; all other
  // events pass to TFForm.
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (int k = 0; k < kSlotsPerPage; ++k) {
      if (watched == I_L[static_cast<std::size_t>(k)] || watched == L_L[static_cast<std::size_t>(k)]) {
        LangClick(k + 1);
        return true;
      }
    }
  }
  return TFForm::eventFilter(watched, event);
}

}  // namespace kp
