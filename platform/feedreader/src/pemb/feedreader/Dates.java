package pemb.feedreader;

import java.time.DateTimeException;
import java.time.LocalDate;
import java.time.LocalDateTime;
import java.time.LocalTime;
import java.time.ZoneOffset;
import java.util.Locale;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Dates as feeds write them, read leniently: W3C date-times (Atom, Dublin Core) and RFC 822 dates
 * (RSS). A date without a zone is taken as UTC. Anything unreadable gives null, never an error.
 */
final class Dates {
  private Dates() {}

  // 2003-12-13, 2003-12-13T18:30Z, 2003-12-13 18:30:02.25+01:00, 2003-12, 2003.
  private static final Pattern W3C =
      Pattern.compile(
          "(\\d{4})(?:-(\\d{1,2})(?:-(\\d{1,2})"
              + "(?:[Tt ](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?)?)?)?"
              + "\\s*(Z|z|UTC|GMT|[+-]\\d{2}(?::?\\d{2})?)?");

  // [Sat,] 3 Jan [20]04 18:30[:02] zone; the weekday, seconds and zone may be missing.
  private static final Pattern RFC822 =
      Pattern.compile(
          "(?:[A-Za-z]+\\s*,?\\s*)?(\\d{1,2})[\\s-]+([A-Za-z]{3,})\\.?[\\s-]+(\\d{2,4})"
              + "(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d+)?)?)?"
              + "\\s*([A-Za-z]{1,5}|[+-]\\d{4}|[+-]\\d{2}:\\d{2})?.*",
          Pattern.DOTALL);

  private static final String[] MONTHS = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"
  };

  // RFC 822's own names and the abbreviations real feeds use beside them, in minutes east of UTC.
  private static final Map<String, Integer> ZONES =
      Map.ofEntries(
          Map.entry("UT", 0), Map.entry("UTC", 0), Map.entry("GMT", 0), Map.entry("Z", 0),
          Map.entry("EST", -300), Map.entry("EDT", -240), Map.entry("CST", -360),
          Map.entry("CDT", -300), Map.entry("MST", -420), Map.entry("MDT", -360),
          Map.entry("PST", -480), Map.entry("PDT", -420), Map.entry("AKST", -540),
          Map.entry("AKDT", -480), Map.entry("HST", -600), Map.entry("AST", -240),
          Map.entry("ADT", -180), Map.entry("NST", -210), Map.entry("NDT", -150),
          Map.entry("WET", 0), Map.entry("WEST", 60), Map.entry("BST", 60),
          Map.entry("IST", 60), Map.entry("CET", 60), Map.entry("CEST", 120),
          Map.entry("MET", 60), Map.entry("MEST", 120), Map.entry("EET", 120),
          Map.entry("EEST", 180), Map.entry("MSK", 180), Map.entry("JST", 540),
          Map.entry("KST", 540), Map.entry("HKT", 480), Map.entry("SGT", 480),
          Map.entry("AWST", 480), Map.entry("ACST", 570), Map.entry("AEST", 600),
          Map.entry("AEDT", 660), Map.entry("NZST", 720), Map.entry("NZDT", 780));

  /** Milliseconds since 1970-01-01 00:00 UTC, or null when the text is no date this reads. */
  static Long parse(String text) {
    if (text == null) {
      return null;
    }
    String t = text.trim();
    if (t.isEmpty()) {
      return null;
    }
    try {
      Matcher m = W3C.matcher(t);
      if (m.matches()) {
        return w3c(m);
      }
      m = RFC822.matcher(t);
      if (m.matches()) {
        return rfc822(m);
      }
    } catch (DateTimeException | NumberFormatException e) {
      return null;
    }
    return null;
  }

  private static Long w3c(Matcher m) {
    int year = Integer.parseInt(m.group(1));
    int month = m.group(2) == null ? 1 : Integer.parseInt(m.group(2));
    int day = m.group(3) == null ? 1 : Integer.parseInt(m.group(3));
    int hour = m.group(4) == null ? 0 : Integer.parseInt(m.group(4));
    int minute = m.group(5) == null ? 0 : Integer.parseInt(m.group(5));
    int second = m.group(6) == null ? 0 : Integer.parseInt(m.group(6));
    int nanos = 0;
    if (m.group(7) != null) {
      String digits = (m.group(7) + "000000000").substring(0, 9);
      nanos = Integer.parseInt(digits);
    }
    int offsetMinutes = 0;
    String zone = m.group(8);
    if (zone != null && (zone.startsWith("+") || zone.startsWith("-"))) {
      String digits = zone.substring(1).replace(":", "");
      int hours = Integer.parseInt(digits.substring(0, 2));
      int minutes = digits.length() >= 4 ? Integer.parseInt(digits.substring(2, 4)) : 0;
      offsetMinutes = (zone.charAt(0) == '-' ? -1 : 1) * (hours * 60 + minutes);
    }
    return epochMillis(year, month, day, hour, minute, second, nanos, offsetMinutes);
  }

  private static Long rfc822(Matcher m) {
    int day = Integer.parseInt(m.group(1));
    int month = month(m.group(2));
    if (month == 0) {
      return null;
    }
    int year = Integer.parseInt(m.group(3));
    if (m.group(3).length() == 2) {
      year += year < 50 ? 2000 : 1900;
    } else if (m.group(3).length() == 3) {
      year += 1900;
    }
    int hour = m.group(4) == null ? 0 : Integer.parseInt(m.group(4));
    int minute = m.group(5) == null ? 0 : Integer.parseInt(m.group(5));
    int second = m.group(6) == null ? 0 : Integer.parseInt(m.group(6));
    return epochMillis(year, month, day, hour, minute, second, 0, zone(m.group(7)));
  }

  /** 1 to 12 for a month name or its first three letters in any case; 0 for anything else. */
  private static int month(String name) {
    String lower = name.toLowerCase(Locale.ROOT);
    for (int i = 0; i < MONTHS.length; i++) {
      if (lower.startsWith(MONTHS[i])) {
        return i + 1;
      }
    }
    return 0;
  }

  /** Minutes east of UTC; a missing or unknown zone is UTC, which keeps at least the day. */
  private static int zone(String zone) {
    if (zone == null) {
      return 0;
    }
    if (zone.startsWith("+") || zone.startsWith("-")) {
      String digits = zone.substring(1).replace(":", "");
      int minutes =
          Integer.parseInt(digits.substring(0, 2)) * 60 + Integer.parseInt(digits.substring(2, 4));
      return zone.charAt(0) == '-' ? -minutes : minutes;
    }
    String upper = zone.toUpperCase(Locale.ROOT);
    // Military letters other than Z have never had agreed signs; they count as UTC too.
    return ZONES.getOrDefault(upper, 0);
  }

  private static Long epochMillis(
      int year, int month, int day, int hour, int minute, int second, int nanos, int offset) {
    if (hour == 24 && minute == 0 && second == 0) {
      return epochMillis(year, month, day, 0, 0, 0, nanos, offset) + 86_400_000L;
    }
    LocalDateTime local =
        LocalDateTime.of(LocalDate.of(year, month, day), LocalTime.of(hour, minute, second, nanos));
    return local.toInstant(ZoneOffset.ofTotalSeconds(offset * 60)).toEpochMilli();
  }
}
