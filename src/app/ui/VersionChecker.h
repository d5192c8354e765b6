#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "app/Identity.h"
#include "app/VersionCheck.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace kp {

// Asks the maker's web server for the newest published version of this configurator without blocking: the
// request runs on the event loop and `finished` reports the answer. The request is one GET of the version
// query (VersionQueryUrl), straight to the server (no proxy), without cookies, cache or compression, and
// following no redirection. Every failure (an unusable address, no connection, a reply that is not HTTP or is
// cut short, an error status, a body over kMaxVersionReplyBytes, the time-out) reports "no newer version".
class VersionChecker : public QObject {
  Q_OBJECT

 public:
  explicit VersionChecker(QObject* parent = nullptr);
  // A check still running is abandoned without a report.
  ~VersionChecker() override;
  VersionChecker(const VersionChecker&) = delete;
  VersionChecker& operator=(const VersionChecker&) = delete;

  // Starts a check of `server` against `localVersion` that ends within about `timeout`. `finished` is emitted
  // exactly once for it, always later from the event loop, never from within Start. A check still running is
  // abandoned without a report.
  void Start(std::string_view server = MakerServer, std::chrono::milliseconds timeout = kVersionCheckTimeout,
             std::string_view localVersion = SoftwareVersion);
  bool Running() const { return running_; }

 signals:
  void finished(bool newer);

 private:
  void ReadBody();
  void ReplyHeaders();
  void ReplyFinished();
  // Ends the running check and reports `newer`.
  void Finish(bool newer);
  // Drops the reply of the running check, if any, without a report.
  void DropReply();

  QNetworkAccessManager* manager_;
  QTimer* deadline_;
  QPointer<QNetworkReply> reply_;
  QByteArray body_;
  std::string localVersion_;
  bool running_ = false;
  unsigned run_ = 0;  // counts the checks, so that a late report of an abandoned one is recognised
};

// The continuation of a version check: called once with true when a newer version is published.
using VersionCheckDone = std::function<void(bool newer)>;

// Starts a check of the maker's web server owned by `owner` and calls `done` with its answer. When `owner`
// is destroyed first the check is abandoned and `done` is never called.
void Check_Version(QObject* owner, VersionCheckDone done);

}  // namespace kp
