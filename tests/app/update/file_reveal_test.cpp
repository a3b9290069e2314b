#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "engine/platform/file_reveal.h"
#include "support/qt_app.h"

namespace {

/// A private message bus for one test, so no desktop file manager is ever asked.
class PrivateBus {
 public:
  PrivateBus() {
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (exe.isEmpty()) return;
    daemon_.start(exe, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    // Bounded wait for the daemon's address line: a real process starting, not a timing check.
    if (!daemon_.waitForReadyRead(10000)) return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }
  bool ok() const { return !address_.isEmpty(); }
  QDBusConnection connect(const QString& name) {
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QProcess daemon_;
  QString address_;
  QStringList names_;
};

/// Answers the file manager's "ShowItems" call and remembers what it was asked.
class FakeFileManager : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    member = message.member();
    interface = message.interface();
    arguments = message.arguments();
    connection.send(message.createReply());
    return true;
  }
  QString member, interface;
  QVariantList arguments;
};

struct Outcome {
  bool done = false;
  engine::RevealResult result;
};

class FileRevealTest : public ::testing::Test, public testing_support::WithQtApp {
 protected:
  void SetUp() override {
    if (!bus.ok()) GTEST_SKIP() << "dbus-daemon is not available";
  }
  Outcome reveal(const QString& path, engine::RevealOptions options) {
    Outcome out;
    engine::revealFile(
        path,
        [&out](const engine::RevealResult& r) {
          out.done = true;
          out.result = r;
        },
        std::move(options));
    EXPECT_FALSE(out.done) << "the result must not arrive inside the call";
    EXPECT_TRUE(QTest::qWaitFor([&] { return out.done; }, 10000));
    return out;
  }
  PrivateBus bus;
};

}  // namespace

// Catches a reveal that opens the archive (or its folder) although the file manager answered,
// asks the wrong interface, or passes the path as something other than one file URI.
TEST_F(FileRevealTest, AsksTheFileManagerToShowTheFile) {
  QDBusConnection server = bus.connect("file-manager");
  FakeFileManager manager;
  ASSERT_TRUE(server.registerService("org.freedesktop.FileManager1"));
  ASSERT_TRUE(server.registerVirtualObject("/org/freedesktop/FileManager1", &manager));

  int folderOpens = 0;
  engine::RevealOptions options;
  options.bus = bus.connect("client");
  options.openFolder = [&](const QUrl&) { return ++folderOpens > 0; };
  const Outcome out = reveal("/tmp/Downloads dir/zelvora_vantorq.zip", options);
  EXPECT_TRUE(out.result.ok);
  EXPECT_EQ(out.result.how, "file manager");
  EXPECT_EQ(folderOpens, 0);
  EXPECT_EQ(manager.interface, "org.freedesktop.FileManager1");
  EXPECT_EQ(manager.member, "ShowItems");
  ASSERT_EQ(manager.arguments.size(), 2);
  EXPECT_EQ(manager.arguments[0].toStringList(),
            QStringList{"file:///tmp/Downloads%20dir/zelvora_vantorq.zip"});
  server.unregisterObject("/org/freedesktop/FileManager1");
}

// Catches a reveal that gives up (or reports success) when no file manager is on the bus instead
// of opening the folder, and one that reports success when the folder could not be opened.
TEST_F(FileRevealTest, FallsBackToOpeningTheFolder) {
  QList<QUrl> opened;
  engine::RevealOptions options;
  options.bus = bus.connect("lonely-client");
  options.openFolder = [&](const QUrl& url) {
    opened << url;
    return true;
  };
  Outcome out = reveal("/tmp/dl/zelvora_vantorq.zip", options);
  EXPECT_TRUE(out.result.ok);
  EXPECT_EQ(out.result.how, "folder");
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile("/tmp/dl"));

  options.openFolder = [](const QUrl&) { return false; };
  out = reveal("/tmp/dl/zelvora_vantorq.zip", options);
  EXPECT_FALSE(out.result.ok);
  EXPECT_FALSE(out.result.error.isEmpty());
}
