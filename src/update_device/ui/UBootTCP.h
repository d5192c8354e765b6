#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/ui/TFForm.h"
#include "update_device/DeviceAddress.h"
#include "update_device/IcmpEcho.h"
#include "update_device/JobFile.h"
#include "update_device/ProgramRunner.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kp {

// "Update Firmware from Ethernet": the last step of Update Device. Page 1 takes the converter's address and
// proves with a ping that it answers; Next (only after a successful ping) remembers the address and shows
// page 2, where the user chooses what to write and starts the updater with a job file.
class TFBootTCP : public TFForm {
  Q_OBJECT

 public:
  TFBootTCP(AppState& app, Dialogs& dialogs, QWidget* parent = nullptr);

  void FormShow() override;
  void Set_Lang() override;
  void Btn_PingClick();
  void Btn_NextClick();
  void Btn_UpdateClick();
  // The echo client's answer to one request: 1 when it carried data, 2 otherwise.
  void PingReply(const EchoResult& reply);
  // Writes the job file for the address boxes and the check boxes; an error text on failure.
  std::optional<std::string> Compile_XML_Parameter();
  // The job the boxes describe.
  UpdateJob Job() const;
  // The four address boxes joined with "." as typed.
  std::string Address() const;

  // One echo request (host, request data); the real ICMP client unless a test replaces it.
  std::function<EchoResult(const std::string&, const std::string&)> echo;
  // Milliseconds of a steady clock, and the pause between ping rounds in which the window handles its
  // pending events; tests replace both.
  std::function<std::int64_t()> tickMs;
  std::function<void()> processEvents;
  // Starts the updater and waits for it (the main window's Start_Program); how the wait ended.
  std::function<ProgramRun(const std::filesystem::path&, const std::string&)> startProgram =
      [](const std::filesystem::path&, const std::string&) { return ProgramRun{}; };

  int Bank_Type_Update = 0;  // handed over by the main window; nothing here depends on it
  int ping_ = 0;             // 0 no reply yet, 1 a reply with data, 2 a reply without data
  bool Esegui_Ping = false;  // the ping has passed; Next requires it

  QLabel* L_IP_Address;
  QLineEdit* E_IP1;
  QLineEdit* E_IP2;
  QLineEdit* E_IP3;
  QLineEdit* E_IP4;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* L_Ping;
  QPushButton* Btn_Ping;
  QLabel* LPing;
  QPushButton* Btn_Cancel;
  QPushButton* Btn_Next;
  QPushButton* Btn_Update;
  QLabel* L_Options;
  QCheckBox* CB_Firmware;
  QCheckBox* CB_Read_Firm;
  QCheckBox* CB_Conf;
  QCheckBox* CB_Read_Conf;
  QLabel* L_Updater;  // beside the update button: the updater is running, or how it ended

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void ShowResult(std::int32_t text, const QColor& colour);
  void ShowUpdaterLine(std::string_view text, const QColor& colour);
  void ShowPage(bool second);
  void SetPinging(bool pinging);

  IcmpEchoClient client_;
  bool pinging_ = false;
  bool stopPing_ = false;
};

}  // namespace kp
