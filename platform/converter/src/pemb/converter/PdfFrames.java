package pemb.converter;

import java.util.ArrayList;
import java.util.List;

/**
 * The boxes drawn on one PDF page: framed or filled rectangles that may hold
 * text of their own, such as a ruled list of contents beside a column.
 *
 * <p>The page's paths are handed in piece by piece, in page
 * coordinates as the text's positions are (x from the left, y down from the
 * top). A box is a painted rectangle, or a frame of four rules, thin
 * rectangles or straight lines, meeting at its corners. Curves, clipping
 * paths and lines at a slant take no part. One object per page being read;
 * not thread-safe. A page that paints more rectangles or rules than the
 * limits below has no boxes: its drawing is a chart or a grid, and looking
 * for frames in it would cost more than it finds. The limits hold while a
 * path is built: a path of millions of pieces keeps no more of them than
 * the limits allow.
 */
final class PdfFrames {
  /** A rectangle in page coordinates; top above bottom (top less than bottom). */
  static final class Box {
    final float left;
    final float top;
    final float right;
    final float bottom;

    Box(float left, float top, float right, float bottom) {
      this.left = left;
      this.top = top;
      this.right = right;
      this.bottom = bottom;
    }

    boolean contains(Box other, float slack) {
      return other.left >= left - slack && other.right <= right + slack
          && other.top >= top - slack && other.bottom <= bottom + slack;
    }

    float area() {
      return (right - left) * (bottom - top);
    }
  }

  // In points. A rectangle this thin is a rule; rules meet at a frame's
  // corners within the slack, which allows for the width of the lines.
  private static final float RULE = 2.5f;
  private static final float CORNER_SLACK = 3;
  private static final int MAX_RECTANGLES = 256;
  private static final int MAX_RULES = 256;
  private static final int MAX_BOXES = 256;

  private final List<Box> rectangles = new ArrayList<>();
  private final List<Box> rules = new ArrayList<>();
  private boolean tooMany;
  // The path being built: its rectangles and straight pieces, the current
  // point and the start of the open subpath. Counted as they would be kept
  // if painted; past the limits the path keeps nothing and, if painted,
  // leaves the page without boxes.
  private final List<Box> pathRectangles = new ArrayList<>();
  private final List<Box> pathRules = new ArrayList<>();
  private int pathRectangleCount;
  private int pathRuleCount;
  private boolean pathTooMany;
  private float x;
  private float y;
  private float startX;
  private float startY;
  private boolean hasPoint;

  /** Whether the page has painted too much for boxes: what comes no longer counts. */
  boolean isFull() {
    return tooMany;
  }

  void rectangle(float x0, float y0, float x1, float y1) {
    if (!tooMany && isFinite(x0, y0) && isFinite(x1, y1)) {
      Box box = span(x0, y0, x1, y1);
      if (admit(isThin(box))) {
        pathRectangles.add(box);
      }
    }
    x = startX = x0;
    y = startY = y0;
    hasPoint = true;
  }

  void moveTo(float toX, float toY) {
    x = startX = toX;
    y = startY = toY;
    hasPoint = true;
  }

  void lineTo(float toX, float toY) {
    if (hasPoint) {
      line(x, y, toX, toY);
    }
    x = toX;
    y = toY;
    hasPoint = true;
  }

  /** A curve ends at the point given; it is itself no rule. */
  void curveTo(float toX, float toY) {
    x = toX;
    y = toY;
    hasPoint = true;
  }

  void closePath() {
    if (hasPoint) {
      line(x, y, startX, startY);
      x = startX;
      y = startY;
    }
  }

  /** The path is stroked or filled: its rectangles and rules are on the page. */
  void paint() {
    if (pathTooMany) {
      tooMany = true;
    } else {
      for (Box box : pathRectangles) {
        (isThin(box) ? rules : rectangles).add(box);
      }
      rules.addAll(pathRules);
    }
    endPath();
  }

  /** The path ends unpainted (a clipping path). */
  void endPath() {
    pathRectangles.clear();
    pathRules.clear();
    pathRectangleCount = 0;
    pathRuleCount = 0;
    pathTooMany = false;
    hasPoint = false;
  }

  /** Painted rectangles and frames of rules, each once. */
  List<Box> boxes() {
    List<Box> boxes = new ArrayList<>();
    if (tooMany) {
      return boxes;
    }
    for (Box rectangle : rectangles) {
      addOnce(boxes, rectangle);
    }
    for (Box top : rules) {
      if (!isHorizontal(top)) {
        continue;
      }
      for (Box bottom : rules) {
        if (bottom == top || !isHorizontal(bottom) || bottom.top - top.top <= RULE
            || !near(bottom.left, top.left) || !near(bottom.right, top.right)) {
          continue;
        }
        float upper = middle(top.top, top.bottom);
        float lower = middle(bottom.top, bottom.bottom);
        if (hasSide(top.left, upper, lower) && hasSide(top.right, upper, lower)) {
          addOnce(boxes, new Box(top.left, upper, top.right, lower));
          if (boxes.size() > MAX_BOXES) {
            return new ArrayList<>();
          }
        }
      }
    }
    return boxes;
  }

  void clear() {
    rectangles.clear();
    rules.clear();
    tooMany = false;
    endPath();
  }

  // Counts a rectangle or rule of the path being built; false once painting
  // the path would pass the limits, and from then on the path keeps nothing.
  private boolean admit(boolean rule) {
    if (pathTooMany) {
      return false;
    }
    if (rule) {
      ++pathRuleCount;
    } else {
      ++pathRectangleCount;
    }
    if (rules.size() + pathRuleCount > MAX_RULES
        || rectangles.size() + pathRectangleCount > MAX_RECTANGLES) {
      pathTooMany = true;
      pathRectangles.clear();
      pathRules.clear();
    }
    return !pathTooMany;
  }

  // Only lines along the page's axes are rules.
  private void line(float x0, float y0, float x1, float y1) {
    if (tooMany || !isFinite(x0, y0) || !isFinite(x1, y1)) {
      return;
    }
    if ((Math.abs(x1 - x0) <= RULE || Math.abs(y1 - y0) <= RULE) && admit(true)) {
      pathRules.add(span(x0, y0, x1, y1));
    }
  }

  // A vertical rule at `at` from `upper` to `lower`, ends within the slack.
  private boolean hasSide(float at, float upper, float lower) {
    for (Box rule : rules) {
      if (!isHorizontal(rule) && near(middle(rule.left, rule.right), at)
          && near(rule.top, upper) && near(rule.bottom, lower)) {
        return true;
      }
    }
    return false;
  }

  private static void addOnce(List<Box> boxes, Box box) {
    for (Box known : boxes) {
      if (near(known.left, box.left) && near(known.top, box.top) && near(known.right, box.right)
          && near(known.bottom, box.bottom)) {
        return;
      }
    }
    boxes.add(box);
  }

  private static boolean isFinite(float px, float py) {
    return Float.isFinite(px) && Float.isFinite(py);
  }

  private static boolean isThin(Box box) {
    return Math.min(box.right - box.left, box.bottom - box.top) <= RULE;
  }

  private static boolean isHorizontal(Box rule) {
    return rule.right - rule.left > rule.bottom - rule.top;
  }

  private static boolean near(float a, float b) {
    return Math.abs(a - b) <= CORNER_SLACK;
  }

  private static float middle(float a, float b) {
    return (a + b) / 2;
  }

  private static Box span(float x0, float y0, float x1, float y1) {
    return new Box(Math.min(x0, x1), Math.min(y0, y1), Math.max(x0, x1), Math.max(y0, y1));
  }
}
