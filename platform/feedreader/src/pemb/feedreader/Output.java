package pemb.feedreader;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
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
    block("Status", List.of(Text.plain(text).getBytes(WINDOWS_1252)));
  }

  void error(String text) throws IOException {
    block("Error", List.of(Text.plain(text).getBytes(WINDOWS_1252)));
  }

  /** Problem types as the node reads them. */
  static final int ERROR = 1;

  static final int WARNING = 2;

  /**
   * The entries of the result, kept as UTF-8 as each channel is read. Feed entries are held
   * within two limits, so that no feed can fill the reader's fixed heap or the node's result
   * block; problem entries are always taken.
   */
  static final class Result {
    /**
     * What one channel may add: room for any real feed, while a hostile one, whose text may grow
     * fourfold when escaped, stops here long before it fills the heap.
     */
    static final long CHANNEL_LIMIT = 16L * 1024 * 1024;

    /** What the whole result may hold, leaving most of the heap to the channel being read. */
    static final long LIMIT = 48L * 1024 * 1024;

    private final List<byte[]> parts = new ArrayList<>();
    private long size;

    /** Room for the entries of one more channel. */
    Entries channel() {
      return size + CHANNEL_LIMIT <= LIMIT
          ? new Entries(CHANNEL_LIMIT, "one channel may add to the result")
          : new Entries(Math.max(0, LIMIT - size), "the whole result may hold");
    }

    boolean full() {
      return size >= LIMIT;
    }

    void add(Entries entries) {
      byte[] part = entries.bytes();
      parts.add(part);
      size += part.length;
    }

    void problem(int type, String message) {
      Entries entries = new Entries(Long.MAX_VALUE, "");
      try {
        entries.start();
        entries.element("problem_type", Integer.toString(type));
        entries.element("problem_msg", message);
        entries.end();
      } catch (IOException unlimited) {
        throw new IllegalStateException("a problem entry has no limit", unlimited);
      }
      add(entries);
    }
  }

  /** Entries as result XML within a limit of UTF-8 bytes; an entry is taken whole or not at all. */
  static final class Entries implements Appendable {
    private final StringBuilder xml = new StringBuilder();
    private final long limit;
    private final String limitName;
    private long bytes;

    private Entries(long limit, String limitName) {
      this.limit = limit;
      this.limitName = limitName;
    }

    /** Thrown by the appends that would pass the limit. */
    private static final class Full extends IOException {
      private static final long serialVersionUID = 1L;
    }

    /** Adds the entry; false, and nothing added, when it would pass the limit. */
    boolean add(FeedEntry e) {
      int mark = xml.length();
      long markBytes = bytes;
      try {
        start();
        element("title", e.title);
        element("summary", e.summary);
        element("content", e.content);
        if (e.published != null) {
          element("published", Long.toString(e.published));
        }
        if (e.updated != null) {
          element("updated", Long.toString(e.updated));
        }
        for (String name : e.authors) {
          append("<author>");
          element("name", name);
          append("</author>\n");
        }
        for (String name : e.contributors) {
          append("<contributor>");
          element("name", name);
          append("</contributor>\n");
        }
        end();
        return true;
      } catch (IOException full) {
        // Full is the only failure of these appends.
        xml.setLength(mark);
        bytes = markBytes;
        return false;
      }
    }

    /** The limit in words for a warning. */
    String limitText() {
      return "the limit of " + limit + " bytes " + limitName;
    }

    private void start() throws IOException {
      append("<entry>\n");
    }

    private void end() throws IOException {
      append("</entry>\n");
    }

    private void element(String name, String text) throws IOException {
      if (text.isEmpty()) {
        return;
      }
      append('<').append(name).append(">");
      Text.xml(text, this);
      append("</").append(name).append(">\n");
    }

    private byte[] bytes() {
      return xml.toString().getBytes(StandardCharsets.UTF_8);
    }

    @Override
    public Entries append(char c) throws IOException {
      // Lone surrogates never get here (Text.xml drops them), so a pair counts its four bytes.
      bytes += c < 0x80 ? 1 : c < 0x800 || Character.isSurrogate(c) ? 2 : 3;
      if (bytes > limit) {
        throw new Full();
      }
      xml.append(c);
      return this;
    }

    @Override
    public Entries append(CharSequence s) throws IOException {
      return append(s, 0, s.length());
    }

    @Override
    public Entries append(CharSequence s, int start, int end) throws IOException {
      for (int i = start; i < end; i++) {
        append(s.charAt(i));
      }
      return this;
    }
  }

  /** The result block, written part by part so that it is never copied whole. */
  void result(Result result) throws IOException {
    List<byte[]> body = new ArrayList<>();
    body.add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed>\n".getBytes(StandardCharsets.UTF_8));
    body.addAll(result.parts);
    body.add("</feed>".getBytes(StandardCharsets.UTF_8));
    block("Result", body);
  }

  private void block(String kind, List<byte[]> body) throws IOException {
    out.write(("Begin" + kind + "Message\n").getBytes(StandardCharsets.US_ASCII));
    for (byte[] part : body) {
      out.write(part);
    }
    out.write(("\nEnd" + kind + "Message\n").getBytes(StandardCharsets.US_ASCII));
    out.flush();
  }
}
