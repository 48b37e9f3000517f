#pragma once

#include <cstdint>

namespace gv::link {

// Fixed ports of the two client-server links.
inline constexpr std::uint16_t ClientCommandPort = 4010;
inline constexpr std::uint16_t ServerCommandPort = 6189;
inline constexpr std::uint16_t ClientTransactionPort = 4489;
inline constexpr std::uint16_t ServerTransactionPort = 7257;

// Datagram sizes a receiver accepts.
inline constexpr int MinDatagram = 1;
inline constexpr int MaxDatagram = 500;

// Control datagrams: exactly one byte with one of these values.
inline constexpr char ConnectByte = 0x01;
inline constexpr char DisconnectByte = 0x02;
inline constexpr char DroppedByte = 0x03;
inline constexpr char ReportReadyByte = 0x13;
inline constexpr const char* ConnectedText = "Connected";

// Link record layout: "%-3s%-180s%s%-6s%-20s%-15s%-20s%-4s".
inline constexpr int RecordLength = 249;
inline constexpr int CodeWidth = 3;
inline constexpr int DataWidth = 180;
inline constexpr int HandshakeWidth = 6;
inline constexpr int UserWidth = 20;
inline constexpr int IpWidth = 15;
inline constexpr int WorkstationWidth = 20;
inline constexpr int SequenceWidth = 4;
inline constexpr int CodePos = 0;  // 0-based offsets
inline constexpr int DataPos = 3;
inline constexpr int SlotPos = 183;
inline constexpr int HandshakePos = 184;
inline constexpr int UserPos = 190;
inline constexpr int IpPos = 210;
inline constexpr int WorkstationPos = 225;
inline constexpr int SequencePos = 245;

inline constexpr char UnsecuredSlot = 'X';
inline constexpr const char* NoAddress = "000.000.000.000";
inline constexpr int SlotCount = 3;

// Keys that are ours to choose (written down in docs/link-protocol.md).
inline constexpr std::uint8_t GreetingKey = 0xA7;  // scrambles the "SCC" reply
inline constexpr std::uint8_t InitialKey = 0x5C;   // a client's key before its first handshake

// Answer function: (AnswerMultiplier * c + AnswerAddend) mod AnswerModulus.
inline constexpr std::int64_t AnswerMultiplier = 7919;
inline constexpr std::int64_t AnswerAddend = 104729;
inline constexpr std::int64_t AnswerModulus = 999983;

// Challenges are the sum of four draws; the largest is 64366.
inline constexpr int ChallengeMax = 64366;

// Sequence numbers run 0..SequenceMax on each link.
inline constexpr int SequenceMax = 8000;

// Poll data: "%-4.4d" of the last index held; 999 when none.
inline constexpr int NoTransactionIndex = 999;
inline constexpr int PollReplyIndexWidth = 4;
inline constexpr int PollReplyWithText = 160;

// Controller command records queued by "SMD".
inline constexpr int CommandRecordLength = 250;

}  // namespace gv::link
