/*
 * Ties one manual scheduler to an application context and a fake transport, so a body queued with
 * answerNext is delivered once settle runs that scheduler.
 */
#include "answer_run.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "engine/core/log.h"

// The class declares scheduler_ first because context_ and fake_ are built from it.
AnswerRun::AnswerRun()
    : context_(scheduler_), fake_(std::make_shared<engine::FakeHttpTransport>(scheduler_)) {
  context_.setHttpTransport(fake_);
}

AnswerRun::~AnswerRun() {
  // Nothing scheduled may outlive the input: later inputs must not see this one's work.
  settle();
}

void AnswerRun::answerNext(const QString& path, const QByteArray& body) {
  fake_->enqueue(path, engine::FakeHttpTransport::answer(body));
}

QByteArray AnswerRun::bytes(const std::uint8_t* data, std::size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

QByteArray AnswerRun::textAnswer(const QByteArray& data) {
  // fromUtf8 replaces malformed bytes, so any input still gives well-formed JSON.
  const QJsonObject answer{{"code", 200}, {"msg", "ok"}, {"data", QString::fromUtf8(data)}};
  return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

void AnswerRun::quietLog() {
  engine::setLogToConsole(false);
}
