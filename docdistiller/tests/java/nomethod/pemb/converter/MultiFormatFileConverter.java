package pemb.converter;

/** A converter without "getLastError", for the bridge's method lookup. */
public final class MultiFormatFileConverter {
  private MultiFormatFileConverter() {}

  public static void init(String dir) {}

  public static String convertMultiFormatFile(String path, int maxLength) {
    return path;
  }
}
