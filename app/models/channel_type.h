#pragma once

#include <QColor>
#include <QString>
#include <array>

class UserVo;

/// The three lanes of a heat, in lane order. Each lane has a fixed colour and a video channel
/// number (1..8) held in the shared values (MyConsts::channelNumBlue/Yellow/Green).
enum class ChannelType { blueChannel, yellowChannel, greenChannel };

/// Every lane, in lane order.
inline constexpr std::array<ChannelType, 3> kChannelTypes = {
    ChannelType::blueChannel, ChannelType::yellowChannel, ChannelType::greenChannel};

/// The lane's colour: blue 0xFF0000FA, yellow 0xFFFEA207, green 0xFF40AB00.
QColor channelColor(ChannelType lane);
/// The lane's current video channel number, a reference into the shared values.
int& channelNumber(ChannelType lane);
/// "ChannelType." followed by the value's name, e.g. "ChannelType.blueChannel".
QString channelTypeToString(ChannelType lane);
/// The lane of a board cell or list position: its index modulo 3 (blue, yellow, green).
ChannelType channelTypeForIndex(int index);

/// Gives `user` the lane `lane`: writes the lane's colour and its current channel number into the
/// record (its `channelColor` and `channelNum`), where the detail and camera pages find them.
/// Returns the colour.
QColor assignLane(UserVo& user, ChannelType lane);
