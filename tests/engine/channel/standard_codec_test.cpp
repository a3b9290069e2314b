#include "engine/channel/standard_codec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "channel_test_support.h"

namespace engine::channel {
namespace {

EncodableValue nested(int depth) {
  EncodableValue v = EncodableList{};
  for (int i = 1; i < depth; ++i) v = EncodableList{std::move(v)};
  return v;
}

Bytes frame(std::size_t size) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = std::uint8_t(i * 31 + 7);
  return b;
}

EncodableValue rich() {
  return EncodableMap{
      {"list", EncodableList{1, -2.5, "x", EncodableList{}, EncodableMap{}, EncodableValue{}}},
      {"bytes", Bytes{0, 1, 254, 255}},
      {"flag", false},
      {"name", "Gate ✅ 三"},
      {"nested", EncodableMap{{"a", EncodableMap{{"b", EncodableList{true}}}}}},
  };
}

// Catches any kind that fails to survive encode/decode, and any input the encoder does not
// reproduce byte for byte (the format has one encoding per value).
TEST(StandardMessageCodec, RoundTripsEveryKind) {
  const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const double kInf = std::numeric_limits<double>::infinity();
  const std::vector<EncodableValue> cases = {
      {},
      true,
      false,
      0,
      -1,
      kMin,
      kMax,
      std::int64_t(1) << 40,
      0.0,
      -0.0,
      3.25,
      -1e-300,
      kInf,
      -kInf,
      std::numeric_limits<double>::denorm_min(),
      "",
      "plain",
      "UTF-8: é ✅ 日本語 🚀",
      std::string("nul\0inside", 10),
      std::string(300, 'k'),
      Bytes{},
      Bytes{0, 128, 255},
      EncodableList{},
      EncodableMap{},
      EncodableMap{{"", 1}},
      EncodableList{EncodableList{EncodableList{}}, EncodableMap{{"k", EncodableList{}}}},
      rich(),
  };
  for (const auto& value : cases) {
    SCOPED_TRACE(value.toString());
    const Bytes bytes = StandardMessageCodec::encode(value);
    const EncodableValue back = StandardMessageCodec::decode(bytes);
    EXPECT_EQ(back, value);
    EXPECT_EQ(StandardMessageCodec::encode(back), bytes);
  }
}

// Catches a sign lost on negative zero and NaN payloads altered on the way.
TEST(StandardMessageCodec, KeepsDoubleBitsExactly) {
  for (double d :
       {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
        std::bit_cast<double>(std::uint64_t(0x7ff0000000000123)), -0.0}) {
    const auto back = StandardMessageCodec::decode(StandardMessageCodec::encode(d));
    ASSERT_TRUE(back.is<double>());
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*back.get<double>()), std::bit_cast<std::uint64_t>(d));
  }
}

// Catches a change of byte order, tag or size form: separately built plug-ins rely on the layout.
TEST(StandardMessageCodec, WritesTheDocumentedLayout) {
  struct Case {
    EncodableValue value;
    Bytes bytes;
  };
  const Case cases[] = {
      {{}, {0x00}},
      {true, {0x01}},
      {false, {0x02}},
      {0x0102030405060708, {0x03, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
      {-1, {0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {1.0, {0x04, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"hi", {0x05, 0x02, 'h', 'i'}},
      {Bytes{9}, {0x06, 0x01, 0x09}},
      {EncodableList{true, EncodableValue{}}, {0x07, 0x02, 0x01, 0x00}},
      {EncodableMap{{"b", 1}, {"a", false}},
       {0x08, 0x02, 0x01, 'a', 0x02, 0x01, 'b', 0x03, 1, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toString());
    EXPECT_EQ(StandardMessageCodec::encode(c.value), c.bytes);
  }
  // Sizes of 128 and more take further varint bytes.
  const Bytes big = StandardMessageCodec::encode(Bytes(300, 0xAA));
  ASSERT_EQ(big.size(), 1u + 2u + 300u);
  EXPECT_EQ(big[1], 0xAC);
  EXPECT_EQ(big[2], 0x02);
}

// Catches a camera frame that is cut, padded or corrupted inside the codec.
TEST(StandardMessageCodec, CarriesAFullFrame) {
  const Bytes pixels = frame(921'600);
  const EncodableValue reply =
      EncodableMap{{"width", 640}, {"height", 480}, {"rgbData", pixels}, {"camNum", 2}};
  const Bytes bytes = StandardMessageCodec::encode(reply);
  EXPECT_LT(bytes.size(), pixels.size() + 64);
  const EncodableValue back = StandardMessageCodec::decode(bytes);
  ASSERT_NE(back.find("rgbData"), nullptr);
  ASSERT_TRUE(back.find("rgbData")->is<Bytes>());
  EXPECT_TRUE(*back.find("rgbData")->get<Bytes>() == pixels);
  EXPECT_EQ(*back.find("camNum"), EncodableValue(2));
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes repeat(Bytes unit, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

// Catches a decoder that accepts, or reads beyond, malformed input instead of throwing CodecError.
TEST(StandardMessageCodec, RejectsMalformedInput) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty input", {}},
      {"unknown tag", {0x09}},
      {"unknown high tag", {0xFF}},
      {"int64 short by one", {0x03, 1, 2, 3, 4, 5, 6, 7}},
      {"string size past end", {0x05, 0x05, 'a', 'b'}},
      {"bytes declare 4 GiB", {0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1, 2}},
      {"list count past end", {0x07, 0x03, 0x00, 0x00}},
      {"list declares 4 G items", {0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x00}},
      {"map count past end", {0x08, 0x02, 0x01, 'a', 0x00}},
      {"map declares 4 G entries", {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x00, 0x00}},
      {"map key past end", {0x08, 0x01, 0x09, 'a', 0x00}},
      {"map keys out of order", {0x08, 0x02, 0x01, 'b', 0x00, 0x01, 'a', 0x00}},
      {"map key repeated", {0x08, 0x02, 0x01, 'a', 0x00, 0x01, 'a', 0x00}},
      {"trailing byte", {0x00, 0x00}},
      {"trailing bytes after list", {0x07, 0x00, 0x05}},
      {"overlong size", {0x05, 0x80, 0x00}},
      {"size above 32 bits", {0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}},
      {"size of six bytes", {0x06, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}},
      {"unterminated size", {0x06, 0x80}},
      {"lists 65 deep", concat({repeat({0x07, 0x01}, 64), {0x07, 0x00}})},
      {"maps 65 deep", concat({repeat({0x08, 0x01, 0x01, 'k'}, 64), {0x08, 0x00}})},
      {"hostile depth", repeat({0x07, 0x01}, 200'000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(StandardMessageCodec::decode(c.bytes), CodecError);
  }
}

// Catches a decoder that accepts a cut message, at any cut point.
TEST(StandardMessageCodec, RejectsEveryTruncation) {
  const Bytes bytes = StandardMessageCodec::encode(rich());
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_THROW(StandardMessageCodec::decode(std::span(bytes.data(), n)), CodecError);
  }
}

// Catches an off-by-one in the depth cap and an encoder that writes what the decoder refuses.
TEST(StandardMessageCodec, CapsNestingAt64) {
  const Bytes deepest = StandardMessageCodec::encode(nested(64));
  EXPECT_EQ(StandardMessageCodec::decode(deepest), nested(64));
  EXPECT_THROW(StandardMessageCodec::encode(nested(65)), CodecError);
  EXPECT_THROW(StandardMessageCodec::encode(EncodableMap{{"k", nested(64)}}), CodecError);
}

// Catches method names or arguments lost in a call, and calls that are not [string, value].
TEST(StandardMethodCodec, EncodesAndChecksCalls) {
  const MethodCall call{"openCamera", EncodableMap{{"deviceIndex", 1}, {"camNum", 0}}};
  const MethodCall back =
      StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
  EXPECT_EQ(back.method, "openCamera");
  EXPECT_EQ(back.arguments, call.arguments);

  const MethodCall noArgs = StandardMethodCodec::decodeMethodCall(
      StandardMethodCodec::encodeMethodCall({"getDeviceList", {}}));
  EXPECT_EQ(noArgs.method, "getDeviceList");
  EXPECT_TRUE(noArgs.arguments.isNull());

  const Bytes valid = StandardMethodCodec::encodeMethodCall(call);
  const Bytes bad[] = {
      {},
      {0x03, 1, 0, 0, 0, 0, 0, 0, 0, 0x00},  // method is no string
      {0x05, 0x01, 'm'},                     // arguments missing
      concat({valid, {0x00}}),               // trailing bytes
  };
  for (const auto& bytes : bad)
    EXPECT_THROW(StandardMethodCodec::decodeMethodCall(bytes), CodecError);
  for (std::size_t n = 0; n < valid.size(); ++n)
    EXPECT_THROW(StandardMethodCodec::decodeMethodCall(std::span(valid.data(), n)), CodecError);
}

// Catches envelopes decoded as the wrong kind or with fields swapped or dropped.
TEST(StandardMethodCodec, DecodesEveryEnvelope) {
  const MethodReply ok = StandardMethodCodec::decodeEnvelope(
      StandardMethodCodec::encodeSuccessEnvelope(EncodableList{"cam A", "cam B"}));
  EXPECT_EQ(ok.kind, MethodReply::Kind::Success);
  EXPECT_EQ(ok.value, (EncodableValue(EncodableList{"cam A", "cam B"})));

  const MethodReply nullOk =
      StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope({}));
  EXPECT_EQ(nullOk.kind, MethodReply::Kind::Success);
  EXPECT_TRUE(nullOk.value.isNull());

  const MethodReply err =
      StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeErrorEnvelope(
          "INVALID_ARGS", "Missing camNum", EncodableMap{{"got", "x"}}));
  EXPECT_EQ(err.kind, MethodReply::Kind::Error);
  EXPECT_EQ(err.code, "INVALID_ARGS");
  EXPECT_EQ(err.message, "Missing camNum");
  EXPECT_EQ(err.details, (EncodableValue(EncodableMap{{"got", "x"}})));

  EXPECT_EQ(StandardMethodCodec::decodeEnvelope({}).kind, MethodReply::Kind::NotImplemented);
}

// Catches envelopes accepted with an unknown kind, wrong field types, or cut short.
TEST(StandardMethodCodec, RejectsMalformedEnvelopes) {
  const Bytes bad[] = {
      {0x02, 0x00},                                            // unknown envelope kind
      {0x00},                                                  // success without a value
      {0x00, 0x00, 0x00},                                      // trailing bytes
      {0x01, 0x03, 1, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x00, 0x00},  // code is no string
      {0x01, 0x05, 0x00, 0x00, 0x00},                          // message is no string
  };
  for (const auto& bytes : bad)
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope(bytes), CodecError);

  const Bytes error = StandardMethodCodec::encodeErrorEnvelope("E", "m", EncodableList{1});
  const Bytes success = StandardMethodCodec::encodeSuccessEnvelope(rich());
  for (const Bytes* envelope : {&error, &success}) {
    for (std::size_t n = 1; n < envelope->size(); ++n) {
      SCOPED_TRACE(n);
      EXPECT_THROW(StandardMethodCodec::decodeEnvelope(std::span(envelope->data(), n)), CodecError);
    }
  }
}

}  // namespace
}  // namespace engine::channel
