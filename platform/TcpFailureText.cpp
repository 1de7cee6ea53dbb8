/*
 * Turns a failed connection into a reason and a remedy in two steps. Qt's socket error, together
 * with whether the connection had stood, becomes a kind; the kind then picks a row of text
 * numbers, and the texts handed in supply the words, with address and seconds filled in. Neither
 * step keeps state, so a kind can be described without a socket error behind it.
 */
#include "TcpFailureText.h"

#include "text/FillIn.h"

namespace pel {

TcpFailureKind ClassifyTcpFailure(QAbstractSocket::SocketError error, bool wasConnected) {
  // Tested before the error code: a network error after the connection stood is Lost, not
  // Unreachable.
  if (wasConnected) return TcpFailureKind::Lost;
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return TcpFailureKind::Refused;
    case QAbstractSocket::HostNotFoundError:
      return TcpFailureKind::UnknownHost;
    case QAbstractSocket::NetworkError:  // no route, network down, host unreachable
      return TcpFailureKind::Unreachable;
    case QAbstractSocket::SocketTimeoutError:
      return TcpFailureKind::TimedOut;
    case QAbstractSocket::RemoteHostClosedError:
      return TcpFailureKind::Lost;
    default:
      return TcpFailureKind::Other;
  }
}

namespace {

struct KindTexts {
  TcpFailureKind kind;
  size_t reason;
  size_t remedy;
};
// kCount in the remedy column means no remedy and must not be used as an index. Other stays last,
// as the lookup falls back on the last row.
constexpr KindTexts kKindTexts[] = {
    {TcpFailureKind::BadName, tooltext::kTcpBadName, tooltext::kCount},
    {TcpFailureKind::Refused, tooltext::kTcpRefused, tooltext::kTcpRefusedRemedy},
    {TcpFailureKind::UnknownHost, tooltext::kTcpUnknownHost, tooltext::kTcpUnknownHostRemedy},
    {TcpFailureKind::Unreachable, tooltext::kTcpUnreachable, tooltext::kTcpUnreachableRemedy},
    {TcpFailureKind::TimedOut, tooltext::kTcpTimedOut, tooltext::kTcpUnreachableRemedy},
    {TcpFailureKind::Lost, tooltext::kTcpLost, tooltext::kTcpLostRemedy},
    {TcpFailureKind::Other, tooltext::kTcpNotConnected, tooltext::kTcpUnreachableRemedy},
};

}  // namespace

PortFailure DescribeTcpFailure(const Texts& texts, TcpFailureKind kind, const QString& where,
                               const QString& host, int seconds, const QString& systemText) {
  const KindTexts* row = &kKindTexts[std::size(kKindTexts) - 1];
  for (const KindTexts& k : kKindTexts)
    if (k.kind == kind) row = &k;
  // A name that did not resolve is at fault whatever the port, so the host alone is named.
  const std::string subject = (kind == TcpFailureKind::UnknownHost ? host : where).toStdString();
  std::string reason = FillIn(texts.sToolText[row->reason], {subject, std::to_string(seconds)});
  // Our own words say it all for these; the system's would only repeat them.
  const bool saysMore = kind == TcpFailureKind::Unreachable || kind == TcpFailureKind::Other ||
                        kind == TcpFailureKind::Lost;
  if (saysMore && !systemText.isEmpty()) reason += " (" + systemText.toStdString() + ")";
  const std::string remedy =
      row->remedy == tooltext::kCount ? std::string() : texts.sToolText[row->remedy];
  return {reason, remedy};
}

}  // namespace pel
