package pemb.feedreader;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.util.List;

/**
 * The reader's standard output: status, error and result blocks between marker lines. Each block
 * is written whole and flushed, so the node sees a channel's status while later ones still load.
 * Status and error texts are plain windows-1252 text, as the node labels them; the result is
 * UTF-8 XML whatever the platform's default encoding.
 */
final class Output {
  private static final Charset WINDOWS_1252 = Charset.forName("windows-1252");

  private final OutputStream out;

  Output(OutputStream out) {
    this.out = out;
  }

  void status(String text) throws IOException {
    block("Status", Text.plain(text).getBytes(WINDOWS_1252));
  }

  void error(String text) throws IOException {
    block("Error", Text.plain(text).getBytes(WINDOWS_1252));
  }

  /** Problem types as the node reads them. */
  static final int ERROR = 1;

  static final int WARNING = 2;

  /** One entry of the result: a feed entry, or a problem report when `problemType` is not 0. */
  static final class Item {
    final FeedEntry entry;
    final int problemType;
    final String problemMessage;

    Item(FeedEntry entry) {
      this.entry = entry;
      this.problemType = 0;
      this.problemMessage = "";
    }

    Item(int problemType, String problemMessage) {
      this.entry = null;
      this.problemType = problemType;
      this.problemMessage = problemMessage;
    }
  }

  void result(List<Item> items) throws IOException {
    StringBuilder xml = new StringBuilder();
    xml.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed>\n");
    for (Item item : items) {
      xml.append("<entry>\n");
      if (item.entry == null) {
        element(xml, "problem_type", Integer.toString(item.problemType));
        element(xml, "problem_msg", item.problemMessage);
      } else {
        FeedEntry e = item.entry;
        element(xml, "title", e.title);
        element(xml, "summary", e.summary);
        element(xml, "content", e.content);
        if (e.published != null) {
          element(xml, "published", Long.toString(e.published));
        }
        if (e.updated != null) {
          element(xml, "updated", Long.toString(e.updated));
        }
        for (String name : e.authors) {
          xml.append("<author>");
          element(xml, "name", name);
          xml.append("</author>\n");
        }
        for (String name : e.contributors) {
          xml.append("<contributor>");
          element(xml, "name", name);
          xml.append("</contributor>\n");
        }
      }
      xml.append("</entry>\n");
    }
    xml.append("</feed>");
    block("Result", xml.toString().getBytes(StandardCharsets.UTF_8));
  }

  private static void element(StringBuilder xml, String name, String text) {
    if (text.isEmpty()) {
      return;
    }
    xml.append('<').append(name).append('>');
    xml.append(Text.xml(text));
    xml.append("</").append(name).append(">\n");
  }

  private void block(String kind, byte[] body) throws IOException {
    out.write(("Begin" + kind + "Message\n").getBytes(StandardCharsets.US_ASCII));
    out.write(body);
    out.write(("\nEnd" + kind + "Message\n").getBytes(StandardCharsets.US_ASCII));
    out.flush();
  }
}
