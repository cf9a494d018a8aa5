package pemb.other;

/** A class of a jar that holds no converter. */
public final class Unrelated {
  private Unrelated() {}
}
