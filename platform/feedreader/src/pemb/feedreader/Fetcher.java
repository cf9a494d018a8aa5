package pemb.feedreader;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.HttpURLConnection;
import java.net.SocketTimeoutException;
import java.net.URI;
import java.net.URISyntaxException;
import java.net.URL;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Locale;
import java.util.zip.GZIPInputStream;
import java.util.zip.InflaterInputStream;

/**
 * Fetches the bytes of one feed address: "http:" and "https:" with the JDK's client, "file:" from
 * the file system. Every network step has a connect and a read timeout and the whole transfer a
 * deadline, so a silent or dribbling server costs one channel, never the run. Redirects are
 * followed between http and https only, so a server can never point the reader at a local file.
 */
final class Fetcher {
  /** What a fetch brought: the bytes and the character set the server named for them, or null. */
  static final class Fetched {
    final byte[] data;
    final String charset;

    Fetched(byte[] data, String charset) {
      this.data = data;
      this.charset = charset;
    }
  }

  /** A fetch that failed; the message says why, in words for a status line. */
  static final class FetchException extends Exception {
    private static final long serialVersionUID = 1L;

    FetchException(String message) {
      super(message);
    }
  }

  /** No feed is larger; a bigger answer would only eat the reader's fixed heap. */
  static final int MAX_BYTES = 32 * 1024 * 1024;

  private static final int MAX_REDIRECTS = 5;

  private final int connectTimeoutMillis;
  private final int readTimeoutMillis;
  private final long deadlineMillis;

  Fetcher(int connectTimeoutMillis, int readTimeoutMillis, long deadlineMillis) {
    this.connectTimeoutMillis = connectTimeoutMillis;
    this.readTimeoutMillis = readTimeoutMillis;
    this.deadlineMillis = deadlineMillis;
  }

  Fetched fetch(String address) throws FetchException {
    if (address.isBlank()) {
      throw new FetchException("no address");
    }
    URI uri;
    try {
      uri = new URI(address.trim());
    } catch (URISyntaxException e) {
      throw new FetchException("not an address: " + Text.cut(e.getMessage()));
    }
    String scheme = uri.getScheme() == null ? "" : uri.getScheme().toLowerCase(Locale.ROOT);
    switch (scheme) {
      case "file":
        return readFile(uri);
      case "http":
      case "https":
        return fetchHttp(uri);
      default:
        throw new FetchException("unsupported address (only http, https and file are read)");
    }
  }

  private static Fetched readFile(URI uri) throws FetchException {
    Path path;
    try {
      path = Paths.get(uri);
    } catch (IllegalArgumentException e) {
      throw new FetchException("not a file address: " + Text.cut(e.getMessage()));
    }
    try {
      if (!Files.isRegularFile(path)) {
        throw new FetchException("no such file");
      }
      if (Files.size(path) > MAX_BYTES) {
        throw new FetchException("larger than " + MAX_BYTES + " bytes");
      }
      return new Fetched(Files.readAllBytes(path), null);
    } catch (IOException e) {
      throw new FetchException("cannot read the file: " + Text.cut(e.getMessage()));
    }
  }

  private Fetched fetchHttp(URI first) throws FetchException {
    long deadline = System.nanoTime() + deadlineMillis * 1_000_000L;
    URI uri = first;
    for (int hop = 0; ; hop++) {
      HttpURLConnection connection = null;
      try {
        URL url = uri.toURL();
        connection = (HttpURLConnection) url.openConnection();
        connection.setConnectTimeout(connectTimeoutMillis);
        connection.setReadTimeout(readTimeoutMillis);
        connection.setInstanceFollowRedirects(false);
        connection.setUseCaches(false);
        connection.setRequestProperty("User-Agent", "pemb-feedreader/2.4.0");
        connection.setRequestProperty(
            "Accept",
            "application/atom+xml, application/rss+xml, application/rdf+xml;q=0.9,"
                + " application/xml;q=0.9, text/xml;q=0.9, */*;q=0.5");
        connection.setRequestProperty("Accept-Encoding", "gzip, deflate");
        int code = connection.getResponseCode();
        if (code >= 300 && code < 400 && code != 304) {
          String location = connection.getHeaderField("Location");
          if (location == null || location.isBlank()) {
            throw new FetchException("HTTP " + code + " without a Location");
          }
          if (hop >= MAX_REDIRECTS) {
            throw new FetchException("more than " + MAX_REDIRECTS + " redirects");
          }
          URI next = uri.resolve(new URI(location.trim()));
          String scheme = next.getScheme() == null ? "" : next.getScheme().toLowerCase(Locale.ROOT);
          if (!scheme.equals("http") && !scheme.equals("https")) {
            throw new FetchException("redirected to an address that is not http or https");
          }
          uri = next;
          continue;
        }
        if (code < 200 || code >= 300) {
          String message = connection.getResponseMessage();
          throw new FetchException(
              "HTTP "
                  + code
                  + (message == null || message.isEmpty() ? "" : " " + Text.cut(message)));
        }
        byte[] body = readBody(connection, deadline);
        return new Fetched(body, charsetOf(connection.getContentType()));
      } catch (SocketTimeoutException e) {
        throw new FetchException("no answer in time (" + Text.cut(e.getMessage()) + ")");
      } catch (IOException | URISyntaxException | IllegalArgumentException e) {
        throw new FetchException(e.getClass().getSimpleName() + ": " + Text.cut(e.getMessage()));
      } finally {
        if (connection != null) {
          connection.disconnect();
        }
      }
    }
  }

  private static byte[] readBody(HttpURLConnection connection, long deadline)
      throws IOException, FetchException {
    String encoding = connection.getContentEncoding();
    encoding = encoding == null ? "" : encoding.trim().toLowerCase(Locale.ROOT);
    try (InputStream raw = connection.getInputStream();
        InputStream in =
            encoding.equals("gzip") || encoding.equals("x-gzip")
                ? new GZIPInputStream(raw)
                : encoding.equals("deflate") ? new InflaterInputStream(raw) : raw) {
      ByteArrayOutputStream out = new ByteArrayOutputStream();
      byte[] buffer = new byte[16384];
      for (int n; (n = in.read(buffer)) > 0; ) {
        if (out.size() + n > MAX_BYTES) {
          throw new FetchException("larger than " + MAX_BYTES + " bytes");
        }
        out.write(buffer, 0, n);
        if (System.nanoTime() > deadline) {
          throw new FetchException("the transfer took too long");
        }
      }
      return out.toByteArray();
    }
  }

  /** The "charset" parameter of a Content-Type, or null. */
  static String charsetOf(String contentType) {
    if (contentType == null) {
      return null;
    }
    for (String part : contentType.split(";")) {
      String p = part.trim();
      if (p.regionMatches(true, 0, "charset=", 0, 8)) {
        String value = p.substring(8).trim();
        if (value.length() >= 2 && value.startsWith("\"") && value.endsWith("\"")) {
          value = value.substring(1, value.length() - 1);
        }
        return value.isEmpty() ? null : value;
      }
    }
    return null;
  }
}
