package pemb.feedreader;

import java.io.BufferedOutputStream;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.List;

/**
 * The feed reader that the web-feed node runs as a child process. It reads the request document
 * to its end on standard input, fetches and reads each channel's feed, and writes a status block
 * per channel and one result block on standard output, then exits with 0. A channel that cannot
 * be fetched or read, whatever failed, becomes a warning entry of the result, and one whose
 * entries pass what a channel or the whole result may hold is stopped there with a warning; only
 * a request that cannot be read at all becomes an error.
 *
 * <p>The command line ("-rootDir" and the module directory) is accepted and not needed. The
 * timeouts may be set in milliseconds with the system properties "pemb.feedreader.connectTimeout",
 * "pemb.feedreader.readTimeout" and "pemb.feedreader.transferDeadline" (through JAVA_TOOL_OPTIONS,
 * since the node's command line is fixed).
 */
public final class Main {
  private Main() {}

  /** A feed with a date of each form, read before the first channel (see prepare). */
  private static final byte[] SAMPLE_FEED =
      ("<!DOCTYPE rss [<!ENTITY e \"\">]><rss><channel><item><title>&e;</title>"
              + "<pubDate>Sat, 01 Jan 2000 00:00:00 GMT</pubDate>"
              + "<updated xmlns=\"http://www.w3.org/2005/Atom\">2000-01-01T00:00:00Z</updated>"
              + "</item></channel></rss>")
          .getBytes(StandardCharsets.US_ASCII);

  public static void main(String[] args) {
    Output output = new Output(new BufferedOutputStream(new FileOutputStream(FileDescriptor.out)));
    // Whatever a library prints must not land among the blocks.
    System.setOut(new PrintStream(new FileOutputStream(FileDescriptor.err), true));
    try {
      run(output);
    } catch (Throwable t) {
      try {
        fail(output, "The feed reader failed: " + Text.cut(t.toString()));
      } catch (IOException ignored) {
        // The node has gone; nobody is left to tell.
      }
    }
    System.exit(0);
  }

  /** A failure of the whole run: one error block and a result of that error alone. */
  private static void fail(Output output, String message) throws IOException {
    output.error(message);
    Output.Result result = new Output.Result();
    result.problem(Output.ERROR, message);
    output.result(result);
  }

  private static void run(Output output) throws IOException {
    byte[] document = System.in.readAllBytes();
    Request request;
    try {
      request = Request.parse(document);
    } catch (Exception e) {
      fail(output, "The feed request cannot be read: " + Text.cut(e.getMessage()));
      return;
    }
    Fetcher fetcher =
        new Fetcher(
            Integer.getInteger("pemb.feedreader.connectTimeout", 15_000),
            Integer.getInteger("pemb.feedreader.readTimeout", 30_000),
            Integer.getInteger("pemb.feedreader.transferDeadline", 120_000));
    FeedStore store = request.sessionDir.isEmpty() ? null : new FeedStore(request.sessionDir);
    prepare();

    Output.Result result = new Output.Result();
    for (Channel channel : request.channels) {
      String label = Text.cut(channel.name) + " (" + Text.cut(channel.url) + ")";
      String status;
      if (result.full()) {
        status = label + " not read: the result holds " + Output.Result.LIMIT + " bytes, all it may";
        result.problem(Output.WARNING, status);
      } else {
        try {
          status = read(channel, label, request, fetcher, store, result);
        } catch (Throwable t) {
          // Errors too (a feed that exhausts the heap, say): the channel's loss, never the run's.
          status = label + " cannot be read: " + reason(t);
          result.problem(Output.WARNING, status);
        }
      }
      output.status(status);
    }
    output.result(result);
  }

  /**
   * Sets up, while the heap is still empty, what reading a channel sets up on first use: the
   * reader's classes with their patterns and tables, the parser's, and the date and time classes.
   * A class whose initialisation fails stays unusable for the rest of the run; met first inside a
   * channel, it could fail for want of the memory that channel's feed holds, and every later
   * channel would fail with it.
   */
  private static void prepare() {
    try {
      FeedParser.parse(SAMPLE_FEED, null);
    } catch (FeedParser.FeedException e) {
      throw new IllegalStateException("the reader's own sample feed cannot be read", e);
    }
  }

  /** Reads one channel into the result; returns its status text. */
  private static String read(
      Channel channel,
      String label,
      Request request,
      Fetcher fetcher,
      FeedStore store,
      Output.Result result)
      throws Fetcher.FetchException, FeedParser.FeedException {
    boolean kept = false;
    Fetcher.Fetched fetched = null;
    if (request.reuse && store != null) {
      fetched = store.read(channel.url);
      kept = fetched != null;
    }
    if (fetched == null) {
      fetched = fetcher.fetch(channel.url);
    }
    List<FeedEntry> entries = FeedParser.parse(fetched.data, fetched.charset);
    String notKept = null;
    if (!kept && store != null) {
      try {
        store.write(channel.url, fetched);
      } catch (IOException e) {
        notKept = "not kept in the session directory: " + Text.cut(e.getMessage());
      }
    }
    // Only the entries are needed from here on; the bytes may go.
    fetched = null;
    int found = entries.size();
    int wanted =
        request.maxRecordsPerUrl > 0 ? Math.min(found, request.maxRecordsPerUrl) : found;
    Output.Entries part = result.channel();
    int read = 0;
    while (read < wanted && part.add(entries.get(read))) {
      entries.set(read++, null);
    }
    result.add(part);
    String status =
        label + ": " + read + " of " + found + " entries read"
            + (kept ? " from the session directory" : "");
    if (read < wanted) {
      String stopped = "stopped before entry " + (read + 1) + " at " + part.limitText();
      result.problem(Output.WARNING, label + ": " + stopped);
      status += "; " + stopped;
    }
    if (notKept != null) {
      result.problem(Output.WARNING, label + ": " + notKept);
      status += "; " + notKept;
    }
    return status;
  }

  /** Why a channel failed; the reader's own exceptions have cut what they quote already. */
  private static String reason(Throwable t) {
    return t instanceof Fetcher.FetchException || t instanceof FeedParser.FeedException
        ? t.getMessage()
        : Text.cut(t.toString());
  }
}
