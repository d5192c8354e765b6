#include "app/ui/VersionChecker.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <utility>

namespace kp {
namespace {

constexpr auto kMaxBody = static_cast<qint64>(kMaxVersionReplyBytes);

}  // namespace

VersionChecker::VersionChecker(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)), deadline_(new QTimer(this)) {
  // The check talks to the server directly, as it always has, and keeps nothing between checks.
  manager_->setProxy(QNetworkProxy::NoProxy);
  manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  deadline_->setSingleShot(true);
  connect(deadline_, &QTimer::timeout, this, [this] { Finish(false); });
}

VersionChecker::~VersionChecker() { DropReply(); }

void VersionChecker::Start(std::string_view server, std::chrono::milliseconds timeout, std::string_view localVersion) {
  DropReply();
  deadline_->stop();
  body_.clear();
  localVersion_ = std::string(localVersion);
  running_ = true;
  const unsigned run = ++run_;

  const auto address = VersionQueryUrl(server);
  const QUrl url = address ? QUrl(QString::fromStdString(*address), QUrl::StrictMode) : QUrl();
  if (!url.isValid()) {
    // Reported from the event loop like every other answer, so that callers see one order of events.
    QTimer::singleShot(0, this, [this, run] {
      if (running_ && run == run_) Finish(false);
    });
    return;
  }

  QNetworkRequest request(url);
  request.setTransferTimeout(static_cast<int>(timeout.count()));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(ProductCode) + '/' + QByteArray(SoftwareVersion));
  request.setRawHeader("Accept", "*/*");
  // The body is read as sent: the size limit applies to what the server really sends.
  request.setRawHeader("Accept-Encoding", "identity");
  request.setRawHeader("Connection", "close");

  reply_ = manager_->get(request);
  connect(reply_, &QNetworkReply::metaDataChanged, this, &VersionChecker::ReplyHeaders);
  connect(reply_, &QIODevice::readyRead, this, &VersionChecker::ReadBody);
  connect(reply_, &QNetworkReply::finished, this, &VersionChecker::ReplyFinished);
  // The transfer time-out covers a silent server; the deadline bounds the whole exchange, so that a server
  // that sends a byte now and then cannot hold the check open.
  deadline_->start(timeout);
}

void VersionChecker::ReplyHeaders() {
  if (!reply_) return;
  const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
  if (length.isValid() && length.toLongLong() > kMaxBody) Finish(false);
}

void VersionChecker::ReadBody() {
  if (!reply_) return;
  body_ += reply_->read(kMaxBody + 1 - body_.size());
  if (body_.size() > kMaxBody) Finish(false);
}

void VersionChecker::ReplyFinished() {
  if (!reply_) return;
  if (reply_->error() != QNetworkReply::NoError) {
    Finish(false);
    return;
  }
  ReadBody();
  if (!running_) return;
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  Finish(IsNewerVersionResponse(status, std::string_view(body_.constData(), static_cast<std::size_t>(body_.size())),
                                localVersion_));
}

void VersionChecker::Finish(bool newer) {
  if (!running_) return;
  running_ = false;
  deadline_->stop();
  DropReply();
  body_.clear();
  emit finished(newer);
}

void VersionChecker::DropReply() {
  if (!reply_) return;
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  disconnect(reply, nullptr, this, nullptr);
  reply->abort();
  reply->deleteLater();
}

void Check_Version(QObject* owner, VersionCheckDone done) {
  auto* checker = new VersionChecker(owner);
  QObject::connect(checker, &VersionChecker::finished, checker, [checker, done = std::move(done)](bool newer) {
    checker->deleteLater();
    if (done) done(newer);
  });
  checker->Start();
}

}  // namespace kp
