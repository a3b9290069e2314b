#pragma once

#include <QString>

/// One timing gate: the ArUco marker id printed on it and the gate's number as text. Gate "1" is
/// the start/finish gate, where laps are counted.
class ArucoVo {
 public:
  ArucoVo(int markerId, QString gateNumber) : id(markerId), gate(std::move(gateNumber)) {}

  const int id;
  const QString gate;
};
