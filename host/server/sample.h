#pragma once

// The generated sample: dictionaries, users with different rights, securities and
// announcements. Realistic and deterministic: the same options give the same data
// (dates relative to `today`).

#include <QDate>

#include <cstdint>

namespace ym::server {

class Connection;

struct SampleOptions
{
    std::uint32_t seed = 20160415;
    int bonds = 300;          // securities of class 2 (bonds) over the markets
    int announcements = 2000; // over the last `years` years
    int years = 5;
    QDate today = QDate::currentDate();
};

// The reference data every register needs, sample or not: the markets of the
// dictionary 交易市场, without which the list has no market to ask for. Into a schema
// made just now, inside the caller's transaction; throws MethodError.
void writeReferenceData(Connection &connection);

// Writes the sample's own data (the other dictionaries, users, securities and
// announcements) into a schema that has just its reference data, inside the caller's
// transaction; throws MethodError.
void writeSample(Connection &connection, const SampleOptions &options);

} // namespace ym::server
