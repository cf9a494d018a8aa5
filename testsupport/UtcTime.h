// Seconds since the epoch of a UTC wall-clock time, for tests that write
// dates into documents and expect the instants they name. Pure; months and
// days count from 1.
#ifndef PEMB_TESTSUPPORT_UTCTIME_H_
#define PEMB_TESTSUPPORT_UTCTIME_H_

#include <ctime>

namespace pemb_test {

inline long long UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<long long>(::timegm(&t));
}

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_UTCTIME_H_
