package pemb.feedreader;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.AtomicMoveNotSupportedException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;

/**
 * The feeds kept in the session directory: per address a file of the fetched bytes and, when the
 * server named one, a file with their character set. Names come from a digest of the address, so
 * no address can name a path. A kept feed is replaced whole or not at all.
 */
final class FeedStore {
  private final Path dir;

  FeedStore(String dir) {
    this.dir = Paths.get(dir);
  }

  /** The kept feed of an address, or null when there is none or it cannot be read. */
  Fetcher.Fetched read(String address) {
    Path feed = dir.resolve(key(address) + ".feed");
    Path charset = dir.resolve(key(address) + ".charset");
    try {
      if (!Files.isRegularFile(feed)) {
        return null;
      }
      String named =
          Files.isRegularFile(charset)
              ? new String(Files.readAllBytes(charset), StandardCharsets.UTF_8).trim()
              : null;
      return new Fetcher.Fetched(Files.readAllBytes(feed), named);
    } catch (IOException e) {
      return null;
    }
  }

  /**
   * Keeps the feed. A session directory that is gone stays gone: its run has ended, and a
   * directory made again would belong to no session.
   */
  void write(String address, Fetcher.Fetched fetched) throws IOException {
    if (!Files.isDirectory(dir)) {
      throw new IOException("the session directory " + dir + " is gone");
    }
    String key = key(address);
    Path charset = dir.resolve(key + ".charset");
    if (fetched.charset != null) {
      replace(charset, fetched.charset.getBytes(StandardCharsets.UTF_8));
    } else {
      Files.deleteIfExists(charset);
    }
    replace(dir.resolve(key + ".feed"), fetched.data);
  }

  private void replace(Path target, byte[] data) throws IOException {
    Path temp = Files.createTempFile(dir, "feed", ".part");
    try {
      Files.write(temp, data);
      try {
        Files.move(temp, target, StandardCopyOption.ATOMIC_MOVE);
      } catch (AtomicMoveNotSupportedException e) {
        Files.move(temp, target, StandardCopyOption.REPLACE_EXISTING);
      }
    } finally {
      Files.deleteIfExists(temp);
    }
  }

  private static String key(String address) {
    try {
      byte[] digest =
          MessageDigest.getInstance("SHA-256").digest(address.getBytes(StandardCharsets.UTF_8));
      StringBuilder hex = new StringBuilder("feed-");
      for (int i = 0; i < 16; i++) {
        hex.append(String.format("%02x", digest[i]));
      }
      return hex.toString();
    } catch (NoSuchAlgorithmException e) {
      throw new IllegalStateException("SHA-256 is missing from the JDK", e);
    }
  }
}
