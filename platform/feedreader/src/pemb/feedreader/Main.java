package pemb.feedreader;

import java.io.BufferedOutputStream;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.util.ArrayList;
import java.util.List;

/**
 * The feed reader that the web-feed node runs as a child process. It reads the request document
 * to its end on standard input, fetches and reads each channel's feed, and writes a status block
 * per channel and one result block on standard output, then exits with 0. A channel that cannot
 * be fetched or read becomes a warning entry of the result; only a request that cannot be read
 * at all becomes an error.
 *
 * <p>The command line ("-rootDir" and the module directory) is accepted and not needed. The
 * timeouts may be set in milliseconds with the system properties "pemb.feedreader.connectTimeout",
 * "pemb.feedreader.readTimeout" and "pemb.feedreader.transferDeadline" (through JAVA_TOOL_OPTIONS,
 * since the node's command line is fixed).
 */
public final class Main {
  private Main() {}

  public static void main(String[] args) {
    Output output = new Output(new BufferedOutputStream(new FileOutputStream(FileDescriptor.out)));
    // Whatever a library prints must not land among the blocks.
    System.setOut(new PrintStream(new FileOutputStream(FileDescriptor.err), true));
    try {
      run(output);
    } catch (Throwable t) {
      try {
        String message = "The feed reader failed: " + t;
        output.error(message);
        List<Output.Item> items = new ArrayList<>();
        items.add(new Output.Item(Output.ERROR, message));
        output.result(items);
      } catch (IOException ignored) {
        // The node has gone; nobody is left to tell.
      }
    }
    System.exit(0);
  }

  private static void run(Output output) throws IOException {
    byte[] document = System.in.readAllBytes();
    Request request;
    try {
      request = Request.parse(document);
    } catch (Exception e) {
      String message = "The feed request cannot be read: " + e.getMessage();
      output.error(message);
      List<Output.Item> items = new ArrayList<>();
      items.add(new Output.Item(Output.ERROR, message));
      output.result(items);
      return;
    }
    Fetcher fetcher =
        new Fetcher(
            Integer.getInteger("pemb.feedreader.connectTimeout", 15_000),
            Integer.getInteger("pemb.feedreader.readTimeout", 30_000),
            Integer.getInteger("pemb.feedreader.transferDeadline", 120_000));
    FeedStore store = request.sessionDir.isEmpty() ? null : new FeedStore(request.sessionDir);

    List<Output.Item> items = new ArrayList<>();
    for (Channel channel : request.channels) {
      String label = channel.name + " (" + channel.url + ")";
      try {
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
        String note = "";
        if (!kept && store != null) {
          try {
            store.write(channel.url, fetched);
          } catch (IOException e) {
            note = "; not kept in the session directory: " + e.getMessage();
          }
        }
        int found = entries.size();
        if (request.maxRecordsPerUrl > 0 && found > request.maxRecordsPerUrl) {
          entries = entries.subList(0, request.maxRecordsPerUrl);
        }
        for (FeedEntry entry : entries) {
          items.add(new Output.Item(entry));
        }
        output.status(
            label + ": " + entries.size() + " of " + found + " entries read"
                + (kept ? " from the session directory" : "") + note);
      } catch (Fetcher.FetchException | FeedParser.FeedException e) {
        String message = label + " cannot be read: " + e.getMessage();
        items.add(new Output.Item(Output.WARNING, message));
        output.status(message);
      }
    }
    output.result(items);
  }
}
