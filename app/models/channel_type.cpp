/*
 * Maps each lane to its colour, channel number and text, and stamps a user record with a lane. The
 * colours are fixed here, while the numbers live in the shared values and can change between
 * calls.
 */
#include "app/models/channel_type.h"

#include "app/models/vos/user_vo.h"
#include "app/untils/my_consts.h"

QColor channelColor(ChannelType lane) {
  switch (lane) {
    case ChannelType::blueChannel:
      return QColor::fromRgba(0xFF0000FA);
    case ChannelType::yellowChannel:
      return QColor::fromRgba(0xFFFEA207);
    case ChannelType::greenChannel:
      return QColor::fromRgba(0xFF40AB00);
  }
  return {};
}

int& channelNumber(ChannelType lane) {
  switch (lane) {
    case ChannelType::yellowChannel:
      return MyConsts::channelNumYellow();
    case ChannelType::greenChannel:
      return MyConsts::channelNumGreen();
    // Blue uses the final return, which also gives a value outside the enumeration a valid
    // reference.
    case ChannelType::blueChannel:
      break;
  }
  return MyConsts::channelNumBlue();
}

QString channelTypeToString(ChannelType lane) {
  switch (lane) {
    case ChannelType::blueChannel:
      return QStringLiteral("ChannelType.blueChannel");
    case ChannelType::yellowChannel:
      return QStringLiteral("ChannelType.yellowChannel");
    case ChannelType::greenChannel:
      return QStringLiteral("ChannelType.greenChannel");
  }
  return {};
}

// Index -1 gives -1 % 3 = -1, then 2, so lane 2 (green); index 4 gives lane 1 (yellow).
ChannelType channelTypeForIndex(int index) {
  // A negative index still maps to a lane (0, 1, 2 repeating).
  const int lane = ((index % 3) + 3) % 3;
  return kChannelTypes[std::size_t(lane)];
}

QColor assignLane(UserVo& user, ChannelType lane) {
  const QColor colour = channelColor(lane);
  user.channelColor = colour;
  // The number is copied, so a later change of the lane's number does not reach this record by
  // itself.
  user.channelNum = channelNumber(lane);
  return colour;
}
