/*
 * Turns camera operations into method calls on the channel "camhive" and their replies back into
 * typed results. Each operation builds its arguments and gives deliver a converter; when the reply
 * comes, successValue sorts it by kind and the converter then checks its shape. Whatever either of
 * them throws is caught and passed to the operation's callback as a failed result. The tagged and
 * untagged variants share invokeOpen and invokeRelease and differ only in the "token" entry.
 */
#include "app/camhive/camhive_method_channel.h"

#include <QString>

#include "app/camhive/camhive_exceptions.h"
#include "engine/core/log.h"

using engine::channel::Bytes;
using engine::channel::EncodableList;
using engine::channel::EncodableMap;
using engine::channel::EncodableValue;
using engine::channel::MethodReply;

namespace {

// The success value of `reply`, or nothing for an error reply (which the operations turn into
// their default). Throws MissingPluginException when nobody implements the call.
std::optional<EncodableValue> successValue(const MethodReply& reply, const std::string& method) {
  switch (reply.kind) {
    case MethodReply::Kind::Success:
      return reply.value;
    case MethodReply::Kind::Error:
      return std::nullopt;
    case MethodReply::Kind::NotImplemented:
      throw MissingPluginException("No implementation found for method " + method +
                                   " on channel camhive");
    // Falls through to the throw below, which uses the reply's own message; NotImplemented builds
    // its text from the method name instead.
    case MethodReply::Kind::MissingPlugin:
      break;
  }
  throw MissingPluginException(reply.message);
}

// A missing key and a value of another type both leave `number` null, so they raise the same
// error, which names the key.
int intEntry(const EncodableValue& map, const char* key) {
  const EncodableValue* value = map.find(key);
  const std::int64_t* number = value ? value->get<std::int64_t>() : nullptr;
  if (!number) throw ReplyTypeError(std::string("captureFrame: \"") + key + "\" is no integer");
  return int(*number);
}

// Runs `convert` on the reply and hands the result, or the failure it raised, to `done`.
template <class T, class Convert>
engine::channel::ReplyCallback deliver(std::string method, CamhiveCallback<T> done,
                                       Convert convert) {
  return [method = std::move(method), done = std::move(done),
          convert = std::move(convert)](const MethodReply& reply) {
    // Without a callback the reply is dropped unread, so a release sent without one does not even
    // report a missing plug-in.
    if (!done) return;
    std::optional<CamhiveResult<T>> result;
    try {
      if constexpr (std::is_void_v<T>) {
        // The value is of no interest here, but successValue must still run: it is what raises the
        // missing plug-in.
        convert(successValue(reply, method));
        result = CamhiveResult<T>::of();
      } else {
        result = CamhiveResult<T>::of(convert(successValue(reply, method)));
      }
    } catch (...) {
      result = CamhiveResult<T>::failed(std::current_exception());
    }
    // Called outside the try block on purpose: an exception thrown by `done` itself would
    // otherwise be caught above and `done` would run a second time.
    done(std::move(*result));
  };
}

}  // namespace

// Only a pointer to the messenger is kept, so the messenger has to outlive this object.
MethodChannelCamhive::MethodChannelCamhive(engine::channel::Messenger& messenger)
    : messenger_(&messenger), methodChannel_(messenger, "camhive") {}

void MethodChannelCamhive::getDeviceList(CamhiveCallback<QStringList> done) {
  methodChannel_.invokeMethod(
      "getDeviceList", {},
      deliver<QStringList>("getDeviceList", std::move(done),
                           [](const std::optional<EncodableValue>& value) {
                             QStringList names;
                             // An error reply (no value) and a successful null both count as no
                             // devices.
                             if (!value || value->isNull()) return names;
                             const EncodableList* list = value->get<EncodableList>();
                             if (!list) throw ReplyTypeError("getDeviceList: the reply is no list");
                             for (const EncodableValue& item : *list) {
                               const std::string* name = item.get<std::string>();
                               // One entry that is no string fails the whole list. Skipping it
                               // would shift the later names away from their positions.
                               if (!name)
                                 throw ReplyTypeError("getDeviceList: a device name is no string");
                               names.push_back(QString::fromStdString(*name));
                             }
                             return names;
                           }));
}

void MethodChannelCamhive::open(int camNum, int deviceIndex, CamhiveCallback<bool> done) {
  invokeOpen(EncodableMap{{"deviceIndex", deviceIndex}, {"camNum", camNum}}, std::move(done));
}

void MethodChannelCamhive::openTagged(int camNum, int deviceIndex, std::uint64_t token,
                                      CamhiveCallback<bool> done) {
  // Integers are read and written here as signed 64-bit values, hence the cast. releaseTagged
  // casts the same way, so equal tokens are sent as equal numbers.
  invokeOpen(
      EncodableMap{
          {"deviceIndex", deviceIndex}, {"camNum", camNum}, {"token", std::int64_t(token)}},
      std::move(done));
}

void MethodChannelCamhive::invokeOpen(EncodableMap arguments, CamhiveCallback<bool> done) {
  methodChannel_.invokeMethod(
      "openCamera", std::move(arguments),
      deliver<bool>("openCamera", std::move(done), [](const std::optional<EncodableValue>& value) {
        // False covers an error reply and a null as well as the plug-in's own false; only a value
        // of another type is raised as a failure.
        if (!value || value->isNull()) return false;
        const bool* opened = value->get<bool>();
        if (!opened) throw ReplyTypeError("openCamera: the reply is no boolean");
        return *opened;
      }));
}

void MethodChannelCamhive::captureFrame(int camNum,
                                        CamhiveCallback<std::optional<CamhiveFrame>> done) {
  engine::logFrequent("captureFramecaptureFramecaptureFrame====" + QString::number(camNum));
  methodChannel_.invokeMethod(
      "captureFrame", EncodableMap{{"camNum", camNum}},
      deliver<std::optional<CamhiveFrame>>(
          "captureFrame", std::move(done),
          [](std::optional<EncodableValue> value) -> std::optional<CamhiveFrame> {
            if (!value || value->isNull()) return std::nullopt;
            if (!value->is<EncodableMap>())
              throw ReplyTypeError("captureFrame: the reply is no map");
            CamhiveFrame frame;
            frame.width = intEntry(*value, "width");
            frame.height = intEntry(*value, "height");
            frame.camNum = intEntry(*value, "camNum");
            // A non-const reference, because the pixel bytes are moved out of the map further
            // down. The lambda takes its value by copy rather than by const reference for the same
            // reason.
            EncodableMap& map = *value->get<EncodableMap>();
            const auto data = map.find("rgbData");
            Bytes* bytes = data == map.end() ? nullptr : data->second.get<Bytes>();
            // The size test that follows checks the signs first, since a negative width cast to
            // size_t would become a huge number. A 640 × 480 frame needs exactly 640 * 480 * 3 =
            // 921600 bytes; one more or one fewer is refused.
            if (!bytes) throw ReplyTypeError("captureFrame: \"rgbData\" is no byte array");
            // Whoever views these bytes as a picture relies on their size.
            if (frame.width < 0 || frame.height < 0 ||
                bytes->size() != std::size_t(frame.width) * std::size_t(frame.height) * 3)
              throw ReplyTypeError("captureFrame: \"rgbData\" does not match the frame size");
            // Takes over the buffer instead of copying it. From here on the map's "rgbData" must
            // not be read again.
            frame.rgbData = std::move(*bytes);
            // Capture time and frame number are optional; when present they must be integers.
            for (auto [key, target] : {std::pair{"captureTimeNs", &frame.captureTimeNs},
                                       std::pair{"sequence", &frame.sequence}}) {
              const EncodableValue* entry = value->find(key);
              // An absent entry keeps the frame's default, 0 for the capture time and -1 for the
              // sequence.
              if (!entry) continue;
              const std::int64_t* number = entry->get<std::int64_t>();
              if (!number)
                throw ReplyTypeError(std::string("captureFrame: \"") + key + "\" is no integer");
              *target = *number;
            }
            return frame;
          }));
}

void MethodChannelCamhive::release(int camNum, CamhiveCallback<void> done) {
  invokeRelease(EncodableMap{{"camNum", camNum}}, std::move(done));
}

void MethodChannelCamhive::releaseTagged(int camNum, std::uint64_t token,
                                         CamhiveCallback<void> done) {
  invokeRelease(EncodableMap{{"camNum", camNum}, {"token", std::int64_t(token)}}, std::move(done));
}

// The converter ignores the value, so an error reply completes the release just as a success does;
// only a missing plug-in makes it fail.
void MethodChannelCamhive::invokeRelease(EncodableMap arguments, CamhiveCallback<void> done) {
  methodChannel_.invokeMethod(
      "releaseCamera", std::move(arguments),
      deliver<void>("releaseCamera", std::move(done), [](const std::optional<EncodableValue>&) {}));
}
