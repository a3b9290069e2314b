#include <gtest/gtest.h>

#include "host/host_options.h"

namespace {
std::optional<HostOptions> parse(QStringList args, QString* error = nullptr) {
  args.prepend("zelvora_vantorq");
  return parseHostOptions(args, error);
}
}  // namespace

// Catches options read wrongly or silently accepted when malformed.
TEST(HostOptions, ParsesValidAndRejectsMalformed) {
  auto o = parse({"--fullscreen", "--screen", "1", "--service-url",
                  "http://127.0.0.1:18642/api.php", "--virtual-cameras", "3"});
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->fullscreen);
  EXPECT_EQ(o->screen, 1);
  EXPECT_EQ(o->serviceUrl, "http://127.0.0.1:18642/api.php");
  EXPECT_EQ(o->virtualCameras, 3);

  auto defaults = parse({});
  ASSERT_TRUE(defaults);
  EXPECT_FALSE(defaults->fullscreen);
  EXPECT_FALSE(defaults->screen);
  EXPECT_TRUE(defaults->serviceUrl.isEmpty());
  EXPECT_EQ(defaults->virtualCameras, 0);

  const QStringList bad[] = {{"--screen", "-1"},
                             {"--screen", "x"},
                             {"--virtual-cameras", "two"},
                             {"--service-url", "file:///etc/passwd"},
                             {"--service-url", "not a url"},
                             {"--no-such-option"}};
  for (const auto& args : bad) {
    QString error;
    EXPECT_FALSE(parse(args, &error)) << args.join(' ').toStdString();
    EXPECT_FALSE(error.isEmpty()) << args.join(' ').toStdString();
  }
}
