package pemb.converter;

/** A conversion that cannot go on; its message is the caller's error text. */
final class ConversionException extends Exception {
  private static final long serialVersionUID = 1L;

  ConversionException(String message) {
    super(message);
  }
}
