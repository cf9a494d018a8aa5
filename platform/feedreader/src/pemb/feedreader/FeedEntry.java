package pemb.feedreader;

import java.util.ArrayList;
import java.util.List;

/** One entry of a feed as the result carries it; empty texts and null dates mean "not given". */
final class FeedEntry {
  String title = "";
  String summary = "";
  String content = "";
  /** Milliseconds since 1970-01-01 00:00 UTC, or null when the feed gave no readable date. */
  Long published;

  Long updated;
  final List<String> authors = new ArrayList<>();
  final List<String> contributors = new ArrayList<>();
}
