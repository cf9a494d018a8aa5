package pemb.converter;

import java.io.File;

/** A conversion that cannot go on; its message is the caller's error text. */
final class ConversionException extends Exception {
  private static final long serialVersionUID = 1L;

  ConversionException(String message) {
    super(message);
  }

  /** The file needs a password, which the converter never has. */
  static ConversionException passwordProtected(File file) {
    return new ConversionException("Can't convert " + file.getPath()
        + ": the document is protected by a password");
  }
}
