/*
 * Rewrites recognised dates and times into fixed printed forms. DateNormalizer takes month
 * spellings and a US-format switch from resource lines, then splits a date into fields. A first
 * pass claims month names, number words, mixed fields and years, and a second pass gives the
 * remaining plain numbers to day, month and year by language and format. TimeNormalizer splits a
 * time into tokens and sorts each against fixed word lists in several languages. It folds numbers
 * and markers into hour, minute and second, then prints hh:mm:ss, with an a.m. or p.m. suffix in
 * English. Both use a DigitNormalizer to read numbers written as words.
 */
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "Extractor/src/nonling/nonlingnorm.h"
#include "common/FileUtil.h"
#include "common/StringUtil.h"
#include "common/UAlphab.h"

namespace PEMB {

namespace {

// printf into a string of whatever length the form needs.
std::string format(const char* form, ...) {
  va_list args;
  va_start(args, form);
  va_list again;
  // The first vsnprintf uses up args, so a copy is kept for the second pass that writes the text.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, form, args);
  va_end(args);
  // A negative length (an encoding error) and a zero length both give an empty string.
  std::string out(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  // The size passed counts the terminating null, which std::string keeps just past its last
  // character.
  if (length > 0) std::vsnprintf(&out[0], out.size() + 1, form, again);
  va_end(again);
  return out;
}

// An empty text counts as all digits.
bool allDigits(const std::string& text) {
  for (char c : text) {
    if (!xt::StringUtil::isDigit(c)) return false;
  }
  return true;
}

}  // namespace

// ------------------------------------------------------------ dates

int DateNormalizer::manageResourceLine(const std::string& line) {
  std::vector<std::string> pieces;
  // A line without a second piece names nothing.
  if (split(line, pieces, ":") < 2) return 0;
  // Only "format:US" switches to US order; any other format value leaves the current order.
  if (pieces[0] == "format") {
    if (pieces[1] == "US") usFormat_ = true;
    return 0;
  }
  // A month line such as "3:March:Mar" makes the second piece the printed name and maps each piece
  // from the second on to month 3; month numbers outside 1..12 are ignored.
  const int month = xt::StringUtil::toInt(pieces[0]);
  if (month < 1 || month > 12) return 0;
  monthNames_[month - 1] = pieces[1];
  for (std::size_t i = 1; i < pieces.size(); ++i) monthNumbers_.emplace(pieces[i], month);
  return 0;
}

int DateNormalizer::normalize(std::string& text) {
  // All work happens on a copy, and text is rewritten only on the paths that assign it below.
  std::string copy(text);
  // Connector words are cut wherever they appear, so "5 of May" becomes "5  May" before splitting.
  xt::StringUtil::findandreplace(copy, "of", "");
  xt::StringUtil::findandreplace(copy, "de ", "");

  // Thousands dots go ("1.000"); a dot after a day ("5. Mai") stays.
  if (copy.find_first_not_of("0123456789.") != std::string::npos) {
    // This pass runs only when some character other than a digit or a dot is present, so a text of
    // digits and dots alone keeps every dot.
    for (std::size_t i = 0; i < copy.size();) {
      if (copy[i] != '.') {
        ++i;
        continue;
      }
      // Position 0 counts as following a digit.
      const bool afterDigit = i == 0 || alphabet_->EstNum(copy[i - 1]);
      // True when exactly three characters of any kind remain after the dot; for "Mai 1.000" the
      // dot at 5 in a size-9 text leaves 3, so it is erased.
      const bool threeFollow = copy.size() - i - 1 == 3;
      // The i + 3 < size test makes sure three characters follow before they are read; "5. Mai"
      // fails both tests and keeps its dot.
      const bool threeDigits = i + 3 < copy.size() && xt::StringUtil::isDigit(copy[i + 1]) &&
                               xt::StringUtil::isDigit(copy[i + 2]) &&
                               xt::StringUtil::isDigit(copy[i + 3]);
      if (afterDigit && (threeFollow || threeDigits)) {
        // i is not advanced, so the character moved into place i is checked next.
        copy.erase(i, 1);
      } else {
        ++i;
      }
    }
  }

  // Fields.
  static const char kSeparators[] = " ./-,";
  std::vector<DateField> fields;
  int recognisedCount = 0;
  int year = -1;
  // Set once any token ends at a comma; a number in the last field is then taken as the year.
  bool comma = false;
  auto addField = [&fields](const std::string& piece) {
    DateField field;
    field.text = piece;
    fields.push_back(field);
  };
  // A leading word glued to figures ("Dec5") is a field of its own; returns
  // where the rest begins.
  auto leadingWord = [&addField](const std::string& token) -> std::size_t {
    // Returning 0 means no split: the token is empty, starts with a digit, or has no digit.
    if (token.empty() || xt::StringUtil::isDigit(token[0])) return 0;
    const std::size_t digit = token.find_first_of("0123456789");
    if (digit == std::string::npos) return 0;
    addField(token.substr(0, digit));
    return digit;
  };
  for (std::size_t pos = 0; pos < copy.size();) {
    if (std::string(kSeparators).find(copy[pos]) != std::string::npos) {
      ++pos;
      continue;
    }
    const std::size_t next = copy.find_first_of(kSeparators, pos);
    // The last token, with any leading word split off, is always added, even when what remains is
    // empty.
    if (next == std::string::npos) {
      std::string last = copy.substr(pos);
      last.erase(0, leadingWord(last));
      addField(last);
      const int value = xt::StringUtil::toInt(last);
      // In "May 5, 2023" the comma after 5 sets comma, so 2023 is made the year here and is
      // skipped by the first pass.
      if (comma && value != 0) {
        year = value;
        fields.back().recognised = true;
        ++recognisedCount;
      }
      break;
    }
    const std::string token = copy.substr(pos, next - pos);
    const std::size_t rest = leadingWord(token);
    // Only the word has been added; pos moves to its digits, and the loop reads them as the next
    // token, so "Dec5 2023" gives "Dec", "5", "2023".
    if (rest > 0) {
      pos += rest;
      continue;
    }
    addField(token);
    if (copy[next] == ',') comma = true;
    pos = next + 1;
  }

  // First pass: month names, number words, ordinals and years.
  int day = 0;
  int month = 0;
  bool yearFromThird = false;
  // Four figures first are a year followed by month and day (2023-02-05) in
  // every language, never a year after a day and a month.
  bool yearFirst = false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    DateField& field = fields[i];
    if (field.recognised) continue;
    // A value of 0 sends the field down the word route, so "0" and "00" are handled like words.
    field.value = xt::StringUtil::toInt(field.text);
    if (field.value == 0) {
      int found = 0;
      // Spellings are tried from the last key to the first, and the first that passes the
      // case-insensitive prefix test with the field gives the month.
      for (auto it = monthNumbers_.rbegin(); it != monthNumbers_.rend(); ++it) {
        if (xt::StringUtil::startsWithIgnoringCase(it->first, field.text)) {
          found = it->second;
          break;
        }
      }
      if (found != 0) {
        // A second month name makes the whole date fail with -1.
        if (month != 0) return -1;
        month = found;
      } else {
        // A non-month word must read as a number word, which becomes the day; a missing normalizer
        // or an unreadable word fails the date.
        DigitNormalizer* digit = initializedDigit();
        int zeros = 0;
        const long value = digit == nullptr ? -1 : digit->convert(field.text, zeros, true);
        if (value == -1) return -1;
        // The long result is clamped into int range.
        day = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
      }
      field.recognised = true;
    } else if (!allDigits(field.text)) {
      day = field.value;
      field.recognised = true;
    } else if (year == -1 && field.value >= 32) {
      year = field.value;
      field.recognised = true;
      yearFromThird = i == 2;
      yearFirst = i == 0 && field.text.size() == 4;
    }
    if (field.recognised) ++recognisedCount;
  }

  // With nothing claimed, exactly three numbers are reprinted padded ("5/3/21" becomes
  // "05/03/21"); any other text is left as it was.
  if (recognisedCount == 0) {
    if (fields.size() == 3) {
      text = format("%02d/%02d/%02d", fields[0].value, fields[1].value, fields[2].value);
    }
    return 0;
  }

  // Second pass: the plain numbers fill the roles still open.
  const bool english = language_ == LANG_ENGLISH;
  // Plain numbers are assigned in field order. Outside English the order is month then day after a
  // leading year, and otherwise day, month, year.
  for (DateField& field : fields) {
    if (field.recognised) continue;
    const int v = field.value;
    bool rejected = false;
    if (!english && yearFirst) {
      if (month == 0) {
        v < 13 ? month = v : rejected = true;
      } else if (day == 0) {
        v < 32 ? day = v : rejected = true;
      }
    } else if (!english) {
      if (day == 0) {
        v < 32 ? day = v : rejected = true;
      } else if (month == 0) {
        v < 13 ? month = v : rejected = true;
      } else if (year == -1) {
        year = v;
      }
    } else if (year == -1) {
      year = v;
    } else if (month == 0) {
      // When the year was not the third field, a number under 13 is the month, or else a number
      // under 32 fills an open day.
      if (!yearFromThird) {
        if (v < 13) {
          month = v;
        } else if (day == 0 && v < 32) {
          day = v;
        }
      } else if (!usFormat_) {
        if (day == 0) {
          v < 32 ? day = v : rejected = true;
        } else if (v < 13) {
          month = v;
        } else if (v < 32) {
          month = day;
          day = v;
        } else {
          rejected = true;
        }
      } else if (v < 13) {
        month = v;
      } else if (day == 0) {
        v < 32 ? day = v : rejected = true;
      }
    } else {
      // Once month and year are known, a number can only fill an open day under 32.
      day == 0 && v < 32 ? day = v : rejected = true;
    }
    // A number that fits no open role leaves text unchanged, and the call still returns 0.
    if (rejected) return 0;
  }

  // Without a month in 1..12 the text is left unchanged.
  if (month < 1 || month > 12) return 0;
  const char* name = monthNames_[month - 1].c_str();
  if (day != 0) {
    // For "5 May 2023" in English without US order the year is third, so 5 becomes the day, and
    // this prints "2023/05/05".
    if (english) {
      if (year == -1) {
        text = format("%s %02d", name, day);
      } else if (year < 100) {
        text = usFormat_ ? format("%02d/%02d/%02d", month, day, year)
                         : format("%02d/%02d/%02d", year, month, day);
      } else {
        text = usFormat_ ? format("%02d/%02d/%d", month, day, year)
                         : format("%d/%02d/%02d", year, month, day);
      }
    } else {
      // Other languages print day first: "5 Mai" stays as the day and month name, or gives
      // "DD/MM/YY" with a year.
      text = year == -1 ? format("%d %s", day, name) : format("%02d/%02d/%02d", day, month, year);
    }
  } else if (year == -1) {
    text = name;
  } else {
    // A two-digit year is padded, and a longer one is printed in full.
    text = format(year < 100 ? "%s %02d" : "%s %d", name, year);
  }
  return 0;
}

// ------------------------------------------------------------ times

namespace {

enum TimeWord { IGNORED, QUARTER, HALF, TO, PAST, MINUS, NOON, MIDNIGHT, AM, PM, NUMBER };

// Rows are tried in order, so a word listed twice takes the earlier row's kind.
TimeWord classifyTimeWord(const std::string& token) {
  struct Row {
    TimeWord kind;
    const char* const* words;
  };
  // Accented words are windows-1252 bytes (octal escapes end after three digits).
  static const char* const kIgnored[] = {
      "h",  "o'clock", "dia", "e",   "horas", "minutos", "as",  "da", "et", "heures", "minutes",
      "de", "du",      "le",  "und", "uhr",   "minuten", "las", "la", "en", "uur",    nullptr};
  static const char* const kQuarter[] = {"quarter", "quarto", "cuarto", "quart", nullptr};
  static const char* const kHalf[] = {"half", "meia", "media", "demi", nullptr};
  static const char* const kTo[] = {"to", "para", "zu", nullptr};
  static const char* const kPast[] = {"past", "nach", nullptr};
  static const char* const kMinus[] = {"moins", "menos", nullptr};
  static const char* const kNoon[] = {"noon",    "midday",      "midi",     "middag",
                                      "mittag",  "mediod\355a", "mediodia", "mezzogiorno",
                                      "meiodia", "meio-dia",    nullptr};
  static const char* const kMidnight[] = {"midnight",  "minuit",     "middernacht",
                                          "mittnacht", "medianoche", "mezzanotte",
                                          "meianoite", "meia-noite", nullptr};
  static const char* const kAm[] = {"am",    "a.m.",  "ma\361ana", "manana", "noche",
                                    "manha", "noite", "matin",     "mat",    nullptr};
  static const char* const kPm[] = {
      "pm", "p.m.", "tarde", "soir", "l'apres-midi", "l'apr\350s-midi", "l'aprem", nullptr};
  static const Row kRows[] = {
      {IGNORED, kIgnored}, {QUARTER, kQuarter}, {HALF, kHalf},         {TO, kTo}, {PAST, kPast},
      {MINUS, kMinus},     {NOON, kNoon},       {MIDNIGHT, kMidnight}, {AM, kAm}, {PM, kPm}};
  for (const Row& row : kRows) {
    for (const char* const* word = row.words; *word != nullptr; ++word) {
      if (xt::StringUtil::equalsIgnoringCase(token, *word)) return row.kind;
    }
  }
  // Any word in no list is returned as NUMBER and left to the digit normalizer.
  return token == "." ? IGNORED : NUMBER;
}

}  // namespace

int TimeNormalizer::normalize(std::string& text) {
  std::string work(text);
  // Noon and midnight phrases are joined into their listed hyphenated forms, and " e " is dropped
  // after "te" or "ta", so "vinte e cinco" becomes "vintecinco".
  if (language_ == LANG_PORTUGUESE) {
    stringReplaceSubString(work, "meio dia", "meio-dia");
    stringReplaceSubString(work, "meia noite", "meia-noite");
    stringReplaceSubString(work, "te e ", "te");
    stringReplaceSubString(work, "ta e ", "ta");
  }
  // The shared normalizer from the registry is set to this language before each use.
  DigitNormalizer& digit = registry_.getDigitNormalizer();
  digit.initialize(language_);
  // Colons become spaces, so "15:19:02" splits into three number tokens.
  for (char& c : work) {
    if (c == ':') c = ' ';
  }

  std::vector<std::string> tokens;
  std::string current;
  // Tokens break at spaces and at each switch between digit and non-digit, so "3pm" gives "3" and
  // "pm", while "a.m." stays whole.
  for (char c : work) {
    const bool boundary =
        c == ' ' ||
        (!current.empty() && xt::StringUtil::isDigit(c) != xt::StringUtil::isDigit(current.back()));
    if (boundary && !current.empty()) tokens.push_back(current), current.clear();
    if (c != ' ') current += c;
  }
  if (!current.empty()) tokens.push_back(current);

  // Minute and second are 8-bit values; 255 stands for "not held".
  constexpr int kNotHeld = 255;
  int hour = -1;
  int minute = kNotHeld;
  int second = kNotHeld;
  bool minus = false;
  bool am = false;
  bool pm = false;
  // Set when "to" arrives with no minute yet; such a time is refused at the end.
  bool minuteFromMarker = false;
  bool ended = false;
  for (std::string& token : tokens) {
    if (ended) break;
    switch (classifyTimeWord(token)) {
      case IGNORED:
        break;
      case QUARTER:
        // After a minus word, a quarter means 45 minutes, and the hour is later reduced by one, so
        // "cinq moins le quart" gives 04:45.
        minute = minus ? 45 : 15;
        break;
      case HALF:
        minute = 30;
        break;
      case TO:
        if (hour != -1) {
          // A number read before "to" or "past" was the minutes: in "10 to 5", 10 is moved from
          // hour to minute.
          minute = hour & 0xFF;
          hour = -1;
        }
        if (minute == kNotHeld) minuteFromMarker = true;
        // Minutes count back from the hour: 10 becomes 50, and with minus set, hour 5 later prints
        // as 04:50:00.
        minute = (60 - minute) & 0xFF;
        minus = true;
        break;
      case PAST:
        if (hour != -1) {
          minute = hour & 0xFF;
          hour = -1;
        }
        break;
      case MINUS:
        minus = true;
        break;
      case NOON:
        hour = 12;
        pm = true;
        break;
      case MIDNIGHT:
        hour = 12;
        am = true;
        break;
      case AM:
        am = true;
        break;
      case PM:
        pm = true;
        break;
      case NUMBER: {
        // Three or four figures first are hours and minutes ("1630 EST").
        const bool hourMinute = hour == -1 && minute == kNotHeld && token.size() >= 3 &&
                                token.size() <= 4 && allDigits(token);
        digit.normalize(token);
        if (token.empty() || !xt::StringUtil::isDigit(token[0])) {
          // A word of no time line: before any part it is passed over, after
          // one it ends the time ("15:19:02 UTC") and never takes a part's
          // place.
          ended = hour != -1 || minute != kNotHeld || second != kNotHeld;
          break;
        }
        const int n = xt::StringUtil::toInt(token);
        // "1630" splits into hour 16 and minute 30; figures whose last two exceed 59 or whose
        // hours exceed 24 are read as a plain hour.
        if (hourMinute && n % 100 < 60 && n / 100 <= 24) {
          hour = n / 100;
          minute = n % 100;
        } else if (hour == -1) {
          hour = n;
        } else if (minute == kNotHeld) {
          // After a minus word a number counts back: "5 menos 10" gives minute 50 and then hour 4.
          minute = (minus ? 60 - n : n) & 0xFF;
        } else {
          second = n & 0xFF;
        }
        break;
      }
    }
  }

  // Neither a missing hour nor a minute or second that would print negative
  // makes a time.
  const auto printsNegative = [](int value) {
    // Held values from 128 to 254 read as negative 8-bit numbers; for example, second 200 reads as
    // -56.
    return value != kNotHeld && static_cast<int8_t>(value) < 0;
  };
  if (hour == -1 || minuteFromMarker || printsNegative(minute) || printsNegative(second)) {
    return -1;
  }
  // A minus time belongs to the hour before, and a minus at hour 0 is refused.
  const int h = minus ? hour - 1 : hour;
  if (h < 0) return -1;
  const int shownMinute = minute == kNotHeld ? 0 : static_cast<int8_t>(minute);
  const int shownSecond = second == kNotHeld ? 0 : static_cast<int8_t>(second);

  const bool english = language_ == LANG_ENGLISH;
  int shownHour = h;
  bool amSuffix = am;
  bool pmSuffix = pm;
  // An exact 12 prints 00 after a midnight or a.m. word, and 12 otherwise, with no suffix in
  // either case; with minutes or seconds it stays 12 and keeps its suffix.
  if (h == 12) {
    if (shownMinute != 0 || shownSecond != 0) {
      shownHour = 12;
    } else {
      shownHour = am ? 0 : 12;
      amSuffix = pmSuffix = false;
    }
  } else if (h == 24) {
    shownHour = 0;
    amSuffix = pmSuffix = false;
  } else if (h > 12 && h < 24) {
    shownHour = english ? h - 12 : h;
    amSuffix = false;
    pmSuffix = english;
  } else if (h < 12) {
    // Outside English a p.m. word moves a morning hour on by 12, so "3 tarde" prints 15:00:00; in
    // English the hour stays and the suffix is added.
    shownHour = pm && !english ? h + 12 : h;
  }
  text = format(shownHour < 25 ? "%02d:%02d:%02d" : "%d:%02d:%02d", shownHour, shownMinute,
                shownSecond);
  if (english && amSuffix) text += " a.m.";
  if (english && pmSuffix) text += " p.m.";
  return 0;
}

}  // namespace PEMB
