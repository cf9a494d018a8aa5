package pemb.converter;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.Deque;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import org.apache.pdfbox.text.TextPosition;

/**
 * The reading order of the text on one PDF page, for a text stripper that
 * sorts by position.
 *
 * <p>A page's content order keeps columns whole where the writer drew them
 * one after the other; position order keeps table rows and turned text whole
 * where the writer drew them in any order. This class takes both. The text of
 * each writing direction is read top to bottom in bands of lines; where white
 * space runs down through a band and the content order crosses it only once
 * (all text on one side drawn before all text on the other), the band is cut
 * there into columns, read left to right, each as a page of its own; white
 * space the content order crosses again ends the band only where no such
 * gutter, parting lines set at other heights, goes on beside the lines that
 * cross again, with text on both its sides in two lines or lines of its two
 * sides in turns (a list of contents, each entry read across to its page
 * number, beside a column of another pitch; boxes side by side whose lines
 * stand a few points apart; not a page number alone under columns). Tables
 * drawn row by row or in no order, and all other lines, are read line by line
 * in position order, except where the lines of one cell stand at heights
 * between those of the cells beside it (a header of cells of two or three
 * lines): those rows are read cell by cell. Text of other directions goes,
 * line by line, before the first line that starts lower on the page.
 *
 * <p>Upright text inside a box drawn on the page ({@link PdfFrames}) that
 * holds two lines or more is read as a page of its own, in one piece, and
 * placed where it stands in the reading order of the text around it, which
 * is read as if the box were not there: a list of contents framed beside a
 * column leaves the column whole.
 *
 * <p>{@link #blocks} hands back the page's characters as blocks in reading
 * order, each to be written on lines of its own; within a block, the
 * stripper's position sort is reading order. Stateless and thread-safe. It
 * never throws on odd geometry (empty, zero-sized, overlapping characters,
 * undefined positions, boxes that cross), and columns nested without end in
 * a crafted page cost a bounded amount of work, as do boxes nested as deep
 * as {@link PdfFrames} finds them.
 */
final class PdfReadingOrder {
  private PdfReadingOrder() {}

  // Distances in ems of the text's size. A run of text continues over a gap
  // narrower than a wide word space; a column gutter is at least an em wide.
  private static final float RUN_GAP = 0.6f;
  private static final float RUN_BACKSTEP = 0.25f;
  private static final float RUN_BASELINE_SHIFT = 0.2f;
  private static final float GUTTER = 1.0f;
  // Two lines' baselines stand apart by another distance than the lines
  // before them past this part of an em: more than rounding moves them.
  private static final float PITCH_SHIFT = 0.01f;
  // Lines are told apart by the upper half of an em above each baseline, so
  // that a small line close over a large one is still a line of its own.
  private static final float LINE_BAND = 0.5f;
  // Reading a page in columns, and those in columns, looks at each run a few
  // times; this many times per run it may.
  private static final long WORK_PER_RUN = 16;
  // A line with more gutters than this is no start of columns (and would make
  // each further line cost as much).
  private static final int MAX_GUTTERS = 64;
  // The lines of one table cell are at most this far apart, in ems, with at
  // most this many lines of the cells beside between two of them.
  private static final float CELL_GAP = 1.0f;
  private static final int MAX_LINES_BETWEEN = 4;
  // A box holds a run that reaches this far, in points, over its edge.
  private static final float BOX_SLACK = 1;

  /**
   * Characters drawn one after the other on one line of one direction: those
   * from `from` to `to` in the page's content order, blanks included.
   */
  private static final class Run {
    final List<TextPosition> article;
    final int first;
    final int dir;
    final float baseline;
    int from;
    int to;
    float left;
    float right;
    float top;
    float bottom;
    final float em;

    Run(List<TextPosition> article, int first, int dir, float x, float y, float em) {
      this.article = article;
      this.first = first;
      this.dir = dir;
      this.baseline = y;
      this.from = first;
      this.to = first;
      this.left = x;
      this.right = x;
      this.top = y - LINE_BAND * em;
      this.bottom = y;
      this.em = em;
    }

    List<TextPosition> glyphs() {
      return article.subList(from, to + 1);
    }

    void add(float x, float y, float width) {
      left = Math.min(left, x);
      right = Math.max(right, x + Math.max(0, width));
      top = Math.min(top, y - LINE_BAND * em);
      bottom = Math.max(bottom, y);
    }

    // In ems of the run's first character: sizes seldom change along a line,
    // and measuring every character would slow every page.
    boolean continuesWith(int glyphDir, float x, float y) {
      float gap = x - right;
      return glyphDir == dir && Math.abs(y - baseline) <= RUN_BASELINE_SHIFT * em
          && gap >= -RUN_BACKSTEP * em && gap <= RUN_GAP * em;
    }
  }

  /** A stretch of free space across a line or a band of lines. */
  private static final class Gap {
    final float from;
    final float to;

    Gap(float from, float to) {
      this.from = from;
      this.to = to;
    }
  }

  static List<List<TextPosition>> blocks(
      List<List<TextPosition>> articles, List<PdfFrames.Box> boxes) {
    List<List<TextPosition>> blocks = new ArrayList<>();
    List<PdfFrames.Box> nested = outermostFirst(boxes);
    for (List<TextPosition> article : articles) {
      List<List<Run>> lines = null;
      for (List<Run> runs : runsByDirection(article)) {
        List<List<Run>> direction;
        if (runs.get(0).dir == 0) {
          direction = new ArrayList<>();
          readBoxed(runs, nested, direction);
        } else {
          direction = read(runs);
        }
        lines = lines == null ? direction : merge(lines, direction);
      }
      if (lines != null) {
        addBlocks(lines, blocks);
      }
    }
    return blocks;
  }

  // Places the lines of another direction among the lines read so far, each
  // before the first line that starts lower on the page; both keep their order.
  private static List<List<Run>> merge(List<List<Run>> lines, List<List<Run>> turned) {
    List<List<Run>> merged = new ArrayList<>(lines.size() + turned.size());
    float[] tops = new float[lines.size()];
    for (int i = 0; i < tops.length; ++i) {
      tops[i] = pageTop(lines.get(i));
    }
    int next = 0;
    for (List<Run> line : turned) {
      float top = pageTop(line);
      while (next < lines.size() && tops[next] <= top) {
        merged.add(lines.get(next++));
      }
      merged.add(line);
    }
    merged.addAll(lines.subList(next, lines.size()));
    return merged;
  }

  // The highest character origin of a line, from the top of the page as shown.
  private static float pageTop(List<Run> line) {
    float top = Float.MAX_VALUE;
    for (Run run : line) {
      for (TextPosition glyph : run.glyphs()) {
        top = Math.min(top, finite(glyph.getY()));
      }
    }
    return top;
  }

  // Damaged files give infinite or undefined positions; they count as 0.
  private static float finite(float value) {
    return Float.isFinite(value) ? value : 0;
  }

  private static float em(TextPosition glyph) {
    float size = finite(glyph.getYScale());
    if (size <= 0) {
      size = finite(glyph.getHeightDir());
    }
    return size > 0 ? size : 1;
  }

  private static boolean isBlank(TextPosition glyph) {
    String text = glyph.getUnicode();
    return text == null || text.trim().isEmpty();
  }

  // Runs in content order, by writing direction in the order each direction
  // first appears. Blanks go with the run before them, or else with the run
  // after them, so that space characters never close a gutter; blanks with
  // neither are left out.
  private static List<List<Run>> runsByDirection(List<TextPosition> article) {
    List<List<Run>> byDirection = new ArrayList<>();
    List<List<Run>> runsOf = new ArrayList<>(4);
    for (int quarter = 0; quarter < 4; ++quarter) {
      runsOf.add(null);
    }
    Run current = null;
    int loose = -1; // the first of the blanks just before, held by no run
    for (int i = 0; i < article.size(); ++i) {
      TextPosition glyph = article.get(i);
      int dir = Math.round(glyph.getDir() / 90) & 3;
      if (isBlank(glyph)) {
        if (current != null && current.to == i - 1 && current.dir == dir) {
          current.to = i;
        } else if (loose < 0) {
          loose = i;
        }
        continue;
      }
      float x = finite(glyph.getXDirAdj());
      float y = finite(glyph.getYDirAdj());
      if (current == null || current.to != i - 1 || !current.continuesWith(dir, x, y)) {
        current = new Run(article, i, dir, x, y, em(glyph));
        if (loose >= 0) {
          current.from = loose;
        }
        if (runsOf.get(dir) == null) {
          runsOf.set(dir, new ArrayList<>());
          byDirection.add(runsOf.get(dir));
        }
        runsOf.get(dir).add(current);
      }
      loose = -1;
      current.add(x, y, finite(glyph.getWidthDirAdj()));
      current.to = i;
    }
    return byDirection;
  }

  /** A line in its place in the reading order, or a region still to be read. */
  private static final class Part {
    final List<Run> line;
    final List<Run> region;

    private Part(List<Run> line, List<Run> region) {
      this.line = line;
      this.region = region;
    }
  }

  // The lines of `runs` in reading order. Columns are read where their band
  // stands, each as a region of its own: from a stack rather than by
  // recursion, and past a budget of work line by line, as a crafted page
  // may nest columns in columns without end.
  private static List<List<Run>> read(List<Run> runs) {
    List<List<Run>> lines = new ArrayList<>();
    Deque<Part> pending = new ArrayDeque<>();
    pending.push(new Part(null, runs));
    long budget = WORK_PER_RUN * (long) runs.size();
    while (!pending.isEmpty()) {
      Part part = pending.pop();
      if (part.line != null) {
        lines.add(part.line);
        continue;
      }
      budget -= part.region.size();
      List<Part> parts = layOut(part.region, budget > 0);
      for (int i = parts.size() - 1; i >= 0; --i) {
        pending.push(parts.get(i));
      }
    }
    return lines;
  }

  // Boxes by size, the largest first, each kept unless it crosses the edge
  // of one kept before: the boxes kept nest.
  private static List<PdfFrames.Box> outermostFirst(List<PdfFrames.Box> boxes) {
    List<PdfFrames.Box> bySize = new ArrayList<>(boxes);
    bySize.sort(Comparator.comparingDouble((PdfFrames.Box box) -> -box.area()));
    List<PdfFrames.Box> kept = new ArrayList<>();
    for (PdfFrames.Box box : bySize) {
      boolean crosses = false;
      for (PdfFrames.Box outer : kept) {
        crosses |= box.left < outer.right && outer.left < box.right && box.top < outer.bottom
            && outer.top < box.bottom && !outer.contains(box, 0);
      }
      if (!crosses) {
        kept.add(box);
      }
    }
    return kept;
  }

  // The lines of `runs` around and in boxes (nested ones, the larger first),
  // added to `lines`: a box that holds two lines or more is read on its own,
  // as a whole, where it stands in the reading order of the text around it,
  // and that text is read as if the box were not there.
  private static void readBoxed(
      List<Run> runs, List<PdfFrames.Box> boxes, List<List<Run>> lines) {
    if (boxes.isEmpty()) {
      lines.addAll(read(runs));
      return;
    }
    List<PdfFrames.Box> outer = new ArrayList<>();
    List<List<PdfFrames.Box>> inner = new ArrayList<>();
    for (PdfFrames.Box box : boxes) {
      int holder = 0;
      while (holder < outer.size() && !outer.get(holder).contains(box, 0)) {
        ++holder;
      }
      if (holder == outer.size()) {
        outer.add(box);
        inner.add(new ArrayList<>());
      } else {
        inner.get(holder).add(box);
      }
    }
    List<List<Run>> held = new ArrayList<>();
    outer.forEach(box -> held.add(new ArrayList<>()));
    int[] holders = new int[runs.size()];
    for (int i = 0; i < runs.size(); ++i) {
      Run run = runs.get(i);
      PdfFrames.Box extent = new PdfFrames.Box(run.left, run.top, run.right, run.bottom);
      int holder = 0;
      while (holder < outer.size() && !outer.get(holder).contains(extent, BOX_SLACK)) {
        ++holder;
      }
      holders[i] = holder;
      if (holder < outer.size()) {
        held.get(holder).add(run);
      }
    }
    boolean[] isBlock = new boolean[outer.size() + 1];
    List<Integer> blocks = new ArrayList<>();
    for (int box = 0; box < outer.size(); ++box) {
      isBlock[box] = holdsTwoLines(held.get(box));
      if (isBlock[box]) {
        blocks.add(box);
      }
    }
    List<Run> around = new ArrayList<>();
    for (int i = 0; i < runs.size(); ++i) {
      if (!isBlock[holders[i]]) {
        around.add(runs.get(i));
      }
    }
    List<List<Run>> aroundLines = read(around);
    // Each box before the first line under its top that it stands over or
    // under, else right after the last such line above it, else before the
    // first line that starts lower on the page; boxes at one place by their
    // tops. Places are counted in halves: 2i before line i, 2i+1 after it.
    int[] places = new int[outer.size()];
    for (int box : blocks) {
      places[box] = place(aroundLines, outer.get(box));
    }
    blocks.sort(Comparator.comparingInt((Integer box) -> places[box])
        .thenComparingDouble(box -> outer.get(box).top)
        .thenComparingDouble(box -> outer.get(box).left));
    int next = 0;
    for (int box : blocks) {
      while (next < (places[box] + 1) / 2) {
        lines.add(aroundLines.get(next++));
      }
      readBoxed(held.get(box), inner.get(box), lines);
    }
    lines.addAll(aroundLines.subList(next, aroundLines.size()));
  }

  // Whether one of the runs stands wholly under another.
  private static boolean holdsTwoLines(List<Run> runs) {
    float highestBottom = Float.MAX_VALUE;
    float lowestTop = -Float.MAX_VALUE;
    for (Run run : runs) {
      highestBottom = Math.min(highestBottom, run.bottom);
      lowestTop = Math.max(lowestTop, run.top);
    }
    return lowestTop > highestBottom;
  }

  private static int place(List<List<Run>> lines, PdfFrames.Box box) {
    int lastAbove = -1;
    int firstLower = lines.size();
    for (int i = 0; i < lines.size(); ++i) {
      float left = Float.MAX_VALUE;
      float right = -Float.MAX_VALUE;
      float top = Float.MAX_VALUE;
      for (Run run : lines.get(i)) {
        left = Math.min(left, run.left);
        right = Math.max(right, run.right);
        top = Math.min(top, run.top);
      }
      boolean lower = top > box.top;
      if (left < box.right && right > box.left) {
        if (lower) {
          return 2 * i;
        }
        lastAbove = i;
      } else if (lower) {
        firstLower = Math.min(firstLower, i);
      }
    }
    return lastAbove >= 0 ? 2 * lastAbove + 1 : 2 * firstLower;
  }

  // One region's bands, top to bottom: the lines of a band, or its columns
  // left to right where the band has gutters and `mayCut`.
  private static List<Part> layOut(List<Run> runs, boolean mayCut) {
    List<List<Run>> rows = rows(runs);
    List<Part> parts = new ArrayList<>();
    if (rows.size() == 1 || !mayCut) {
      for (List<Run> row : rows) {
        parts.add(new Part(row, null));
      }
      return parts;
    }
    float regionLeft = Float.MAX_VALUE;
    float regionRight = -Float.MAX_VALUE;
    float[] sizes = new float[runs.size()];
    for (int i = 0; i < runs.size(); ++i) {
      Run run = runs.get(i);
      regionLeft = Math.min(regionLeft, run.left);
      regionRight = Math.max(regionRight, run.right);
      sizes[i] = run.em;
    }
    Arrays.sort(sizes);
    float minGap = GUTTER * sizes[sizes.length / 2];

    // The rows of the bands read line by line since the last columns.
    List<List<Run>> across = new ArrayList<>();
    // A band taken back to where its gaps were first crossed again looked
    // at its further rows for nothing: in all, at most the region's runs once
    // more, as a crafted page may have each band taken back.
    long spare = runs.size();
    int start = 0;
    while (start < rows.size()) {
      // A band: the rows from `start` on that share free space with text on
      // either side of it, free space the content order crosses at most
      // once. The first two rows settle where the gutters are; a row that
      // closes or splits one of them ends the band.
      List<Run> first = rows.get(start);
      Extent band = Extent.EMPTY.with(first);
      List<Gap> shared = band.inner(free(first, regionLeft, regionRight, minGap));
      if (shared.size() > MAX_GUTTERS) {
        shared.clear();
      }
      List<Sides> sides = Sides.of(shared, first);
      int end = start + 1;
      // The row from which the band went on past gaps crossed again, and its
      // gaps as they were before that row.
      int wentOn = -1;
      List<Gap> heldShared = null;
      List<Sides> heldSides = null;
      while (!shared.isEmpty() && end < rows.size()) {
        List<Run> row = rows.get(end);
        Extent wider = band.with(row);
        List<Gap> common =
            wider.inner(intersect(shared, free(row, regionLeft, regionRight, minGap), minGap));
        List<Sides> more;
        if (end - start == 1) {
          more = Sides.of(common, first);
        } else if (keepsEach(shared, common)) {
          more = new ArrayList<>();
          sides.forEach(side -> more.add(side.copy()));
        } else {
          break;
        }
        boolean crossedOnce = !common.isEmpty();
        for (int i = 0; i < common.size(); ++i) {
          more.get(i).addRow(row, common.get(i));
          crossedOnce &= more.get(i).crossedOnce();
        }
        if (!crossedOnce) {
          if (spare <= 0 || !keepStaggered(common, more)) {
            break;
          }
          if (wentOn < 0) {
            wentOn = end;
            heldShared = shared;
            heldSides = sides;
            more.forEach(Sides::mark);
          }
        }
        band = wider;
        shared = common;
        sides = more;
        ++end;
      }
      if (wentOn >= 0 && !keepGoingOn(shared, sides)) {
        for (List<Run> row : rows.subList(wentOn, end)) {
          spare -= row.size();
        }
        end = wentOn;
        shared = heldShared;
        sides = heldSides;
      }
      List<Gap> cuts = new ArrayList<>();
      for (int i = 0; i < shared.size(); ++i) {
        if (sides.get(i).cuts()) {
          cuts.add(shared.get(i));
        }
      }
      List<List<Run>> bandRows = rows.subList(start, end);
      if (cuts.isEmpty()) {
        across.addAll(bandRows);
      } else {
        addLines(cells(across, minGap), parts);
        across.clear();
        List<Run> bandRuns = new ArrayList<>();
        bandRows.forEach(bandRuns::addAll);
        for (List<Run> column : split(bandRuns, cuts)) {
          parts.add(new Part(null, column));
        }
      }
      start = end;
    }
    addLines(cells(across, minGap), parts);
    return parts;
  }

  // Where the content order crosses some of a band's gaps more than once (a
  // list of contents read across, each entry to its page number), the band
  // goes on with those it crosses once whose two sides' lines stand at other
  // heights, as columns and boxes side by side do; the other gaps are
  // dropped. Whether any gap is left. Whether the columns do go on shows
  // only in the lines to come: see keepGoingOn.
  private static boolean keepStaggered(List<Gap> gaps, List<Sides> sides) {
    for (int i = gaps.size() - 1; i >= 0; --i) {
      if (!sides.get(i).crossedOnce() || !sides.get(i).staggered) {
        gaps.remove(i);
        sides.remove(i);
      }
    }
    return !gaps.isEmpty();
  }

  // A band gone on that way keeps the gaps it cuts at that go on beside
  // the lines crossing again: with text on both sides in two lines from the
  // line before the first of them on, whether the two sides' baselines
  // stand a constant distance apart (boxes or blocks side by side at one
  // pitch) or not, or with lines of the two sides on pitches of their own
  // there (lines in turns, never on one row). The others are dropped, and
  // so are gaps without text on both sides over lines: a page number alone
  // under columns, or a running head's number standing off its title, does
  // not carry columns on. Whether any gap is left: if not, the band ends
  // where its gaps were first crossed again.
  private static boolean keepGoingOn(List<Gap> gaps, List<Sides> sides) {
    for (int i = gaps.size() - 1; i >= 0; --i) {
      Sides side = sides.get(i);
      if (!side.cuts() || !(side.pairedSince >= 2 || side.shiftedSince)) {
        gaps.remove(i);
        sides.remove(i);
      }
    }
    return !gaps.isEmpty();
  }

  private static void addLines(List<List<Run>> lines, List<Part> parts) {
    for (List<Run> line : lines) {
      parts.add(new Part(line, null));
    }
  }

  /** How far a band's text reaches: the least right end, the greatest left end. */
  private static final class Extent {
    static final Extent EMPTY = new Extent(Float.MAX_VALUE, -Float.MAX_VALUE);

    final float leastRight;
    final float greatestLeft;

    private Extent(float leastRight, float greatestLeft) {
      this.leastRight = leastRight;
      this.greatestLeft = greatestLeft;
    }

    Extent with(List<Run> row) {
      float right = leastRight;
      float left = greatestLeft;
      for (Run run : row) {
        right = Math.min(right, run.right);
        left = Math.max(left, run.left);
      }
      return new Extent(right, left);
    }

    // The gaps with text on both sides.
    List<Gap> inner(List<Gap> gaps) {
      List<Gap> inner = new ArrayList<>();
      for (Gap gap : gaps) {
        if (leastRight <= gap.from && greatestLeft >= gap.to) {
          inner.add(gap);
        }
      }
      return inner;
    }
  }

  /**
   * The text on either side of one gap: on how many lines, where it stands
   * in the content order (by the first character of each run), whether in
   * some line its two sides' baselines differ, and whether the distance
   * between them changes from line to line.
   */
  private static final class Sides {
    private static final int BEFORE = 1;
    private static final int AFTER = 2;

    int rowsBefore;
    int rowsAfter;
    int firstBefore = Integer.MAX_VALUE;
    int lastBefore = -1;
    int firstAfter = Integer.MAX_VALUE;
    int lastAfter = -1;
    boolean staggered;
    // How far apart the two sides' baselines stand in the last line with
    // text on both; whether the line last added stands on another pitch
    // than the one before (the two sides apart by another distance, or the
    // line on the other side only), and whether some line since the mark
    // did.
    float offset = Float.NaN;
    boolean shifted;
    boolean shiftedSince;
    // BEFORE or AFTER where the line last added had text on that side only,
    // else 0.
    int soleSide;
    // Whether the line last added, and the one before it, had text on both
    // sides; on how many lines it had since the line before the mark.
    boolean paired;
    boolean pairedBefore;
    int pairedSince;

    static List<Sides> of(List<Gap> gaps, List<Run> row) {
      List<Sides> sides = new ArrayList<>();
      for (Gap gap : gaps) {
        Sides side = new Sides();
        side.addRow(row, gap);
        sides.add(side);
      }
      return sides;
    }

    Sides copy() {
      Sides copy = new Sides();
      copy.rowsBefore = rowsBefore;
      copy.rowsAfter = rowsAfter;
      copy.firstBefore = firstBefore;
      copy.lastBefore = lastBefore;
      copy.firstAfter = firstAfter;
      copy.lastAfter = lastAfter;
      copy.staggered = staggered;
      copy.offset = offset;
      copy.shifted = shifted;
      copy.shiftedSince = shiftedSince;
      copy.soleSide = soleSide;
      copy.paired = paired;
      copy.pairedBefore = pairedBefore;
      copy.pairedSince = pairedSince;
      return copy;
    }

    // A row's runs are all clear of the gap, which is free in that row. Each
    // side's line stands at its lowest baseline; two lines stand at other
    // heights past the shift a run allows, in ems of the row's smallest text.
    void addRow(List<Run> row, Gap gap) {
      boolean before = false;
      boolean after = false;
      float baselineBefore = 0;
      float baselineAfter = 0;
      float em = Float.MAX_VALUE;
      for (Run run : row) {
        em = Math.min(em, run.em);
        if (run.right <= gap.from) {
          baselineBefore = before ? Math.max(baselineBefore, run.bottom) : run.bottom;
          before = true;
          firstBefore = Math.min(firstBefore, run.first);
          lastBefore = Math.max(lastBefore, run.first);
        } else {
          baselineAfter = after ? Math.max(baselineAfter, run.bottom) : run.bottom;
          after = true;
          firstAfter = Math.min(firstAfter, run.first);
          lastAfter = Math.max(lastAfter, run.first);
        }
      }
      rowsBefore += before ? 1 : 0;
      rowsAfter += after ? 1 : 0;
      pairedBefore = paired;
      paired = before && after;
      // Lines that never share a row stand on pitches of their own: a line
      // on one side only, right under one on the other side only, counts as
      // a change; one between two lines with text on both (a label run on
      // to a second line) does not.
      int side = paired ? 0 : before ? BEFORE : AFTER;
      shifted = side != 0 && soleSide != 0 && side != soleSide;
      soleSide = side;
      if (paired) {
        ++pairedSince;
        float apart = baselineAfter - baselineBefore;
        staggered |= Math.abs(apart) > RUN_BASELINE_SHIFT * em;
        shifted = !Float.isNaN(offset) && Math.abs(apart - offset) > PITCH_SHIFT * em;
        offset = apart;
      }
      shiftedSince |= shifted;
    }

    // Text on both sides over two lines or more, as columns have.
    boolean cuts() {
      return rowsBefore >= 2 && rowsAfter >= 2;
    }

    // Changes, and lines with text on both sides, are looked for anew from
    // the line before the one just added on.
    void mark() {
      shiftedSince = shifted;
      pairedSince = (paired ? 1 : 0) + (pairedBefore ? 1 : 0);
    }

    // All text on one side was drawn before all text on the other.
    boolean crossedOnce() {
      return lastBefore < firstAfter || lastAfter < firstBefore;
    }
  }

  // The runs grouped into lines, top to bottom: a line ends where no run
  // reaches down into the next.
  private static List<List<Run>> rows(List<Run> runs) {
    List<Run> byTop = new ArrayList<>(runs);
    byTop.sort(Comparator.comparingDouble((Run run) -> run.top));
    List<List<Run>> rows = new ArrayList<>();
    List<Run> row = null;
    float rowBottom = 0;
    for (Run run : byTop) {
      if (row == null || run.top > rowBottom) {
        row = new ArrayList<>();
        rows.add(row);
        rowBottom = run.bottom;
      }
      row.add(run);
      rowBottom = Math.max(rowBottom, run.bottom);
    }
    return rows;
  }

  // Free stretches of at least `minGap` across one line, margins included.
  private static List<Gap> free(List<Run> row, float left, float right, float minGap) {
    List<Run> byLeft = new ArrayList<>(row);
    byLeft.sort(Comparator.comparingDouble((Run run) -> run.left));
    List<Gap> gaps = new ArrayList<>();
    float cursor = left;
    for (Run run : byLeft) {
      if (run.left - cursor >= minGap) {
        gaps.add(new Gap(cursor, run.left));
      }
      cursor = Math.max(cursor, run.right);
    }
    if (right - cursor >= minGap) {
      gaps.add(new Gap(cursor, right));
    }
    return gaps;
  }

  // Whether `narrower` holds one gap within each gap of `gaps`.
  private static boolean keepsEach(List<Gap> gaps, List<Gap> narrower) {
    if (gaps.size() != narrower.size()) {
      return false;
    }
    for (int i = 0; i < gaps.size(); ++i) {
      if (narrower.get(i).from < gaps.get(i).from || narrower.get(i).to > gaps.get(i).to) {
        return false;
      }
    }
    return true;
  }

  private static List<Gap> intersect(List<Gap> a, List<Gap> b, float minGap) {
    List<Gap> both = new ArrayList<>();
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
      float from = Math.max(a.get(i).from, b.get(j).from);
      float to = Math.min(a.get(i).to, b.get(j).to);
      if (to - from >= minGap) {
        both.add(new Gap(from, to));
      }
      if (a.get(i).to < b.get(j).to) {
        ++i;
      } else {
        ++j;
      }
    }
    return both;
  }

  // The band's runs in columns, left to right, between the cuts.
  private static List<List<Run>> split(List<Run> band, List<Gap> cuts) {
    cuts.sort(Comparator.comparingDouble((Gap gap) -> gap.from));
    List<List<Run>> columns = new ArrayList<>();
    for (int i = 0; i <= cuts.size(); ++i) {
      columns.add(new ArrayList<>());
    }
    for (Run run : band) {
      int column = 0;
      while (column < cuts.size() && run.left >= cuts.get(column).to) {
        ++column;
      }
      columns.get(column).add(run);
    }
    columns.removeIf(List::isEmpty);
    return columns;
  }

  /** Runs of one row with no gutter between them, as one cell's line. */
  private static final class Piece {
    final List<Run> runs = new ArrayList<>();
    final int id;
    final int row;
    final float em;
    float left;
    float right;
    float top;
    float bottom;

    Piece(int id, int row, Run run) {
      this.id = id;
      this.row = row;
      this.em = run.em;
      left = run.left;
      right = run.right;
      top = run.top;
      bottom = run.bottom;
      runs.add(run);
    }

    void add(Run run) {
      runs.add(run);
      right = Math.max(right, run.right);
      top = Math.min(top, run.top);
      bottom = Math.max(bottom, run.bottom);
    }
  }

  // A band's rows as lines, read across, except where one cell's lines are
  // stacked close under each other with lines of the cells beside them in
  // between (a table header whose cells hold two or three lines set at
  // other heights): there the rows those cells span are read cell by cell,
  // left to right, each cell's lines together.
  private static List<List<Run>> cells(List<List<Run>> rows, float minGap) {
    if (rows.size() < 3) {
      return rows;
    }
    List<List<Piece>> pieces = new ArrayList<>();
    List<Piece> all = new ArrayList<>();
    for (int row = 0; row < rows.size(); ++row) {
      List<Run> byLeft = new ArrayList<>(rows.get(row));
      byLeft.sort(Comparator.comparingDouble((Run run) -> run.left));
      List<Piece> line = new ArrayList<>();
      for (Run run : byLeft) {
        Piece last = line.isEmpty() ? null : line.get(line.size() - 1);
        if (last != null && run.left - last.right < minGap) {
          last.add(run);
        } else {
          line.add(new Piece(all.size() + line.size(), row, run));
        }
      }
      pieces.add(line);
      all.addAll(line);
    }
    int[] cellOf = new int[all.size()];
    for (int i = 0; i < cellOf.length; ++i) {
      cellOf[i] = i;
    }
    boolean stacked = false;
    for (Piece piece : all) {
      int last = Math.min(rows.size() - 1, piece.row + 1 + MAX_LINES_BETWEEN);
      for (int row = piece.row + 1; row <= last; ++row) {
        Piece under = under(pieces.get(row), piece);
        if (under == null) {
          continue;
        }
        if (row > piece.row + 1 && under.top - piece.bottom <= CELL_GAP * piece.em) {
          join(cellOf, piece.id, under.id);
          stacked = true;
        }
        break;
      }
    }
    if (!stacked) {
      return rows;
    }
    // The last row each row's cells reach down to.
    int[] reach = new int[rows.size()];
    for (int row = 0; row < reach.length; ++row) {
      reach[row] = row;
    }
    int[] lastRow = new int[all.size()];
    Arrays.fill(lastRow, -1);
    for (int i = 0; i < all.size(); ++i) {
      int cell = find(cellOf, i);
      lastRow[cell] = Math.max(lastRow[cell], all.get(i).row);
    }
    for (int i = 0; i < all.size(); ++i) {
      int row = all.get(i).row;
      reach[row] = Math.max(reach[row], lastRow[find(cellOf, i)]);
    }
    List<List<Run>> lines = new ArrayList<>();
    int row = 0;
    while (row < rows.size()) {
      int end = reach[row];
      if (end == row) {
        lines.add(rows.get(row++));
        continue;
      }
      for (int inside = row; inside <= end; ++inside) {
        end = Math.max(end, reach[inside]);
      }
      // The cells of rows `row` to `end`, each a list of its pieces top to
      // bottom, ordered by their left edges.
      Map<Integer, List<Piece>> byCell = new LinkedHashMap<>();
      for (int inside = row; inside <= end; ++inside) {
        for (Piece piece : pieces.get(inside)) {
          byCell.computeIfAbsent(find(cellOf, piece.id), cell -> new ArrayList<>())
              .add(piece);
        }
      }
      List<List<Piece>> cells = new ArrayList<>(byCell.values());
      cells.sort(Comparator.comparingDouble((List<Piece> cell) -> leftOf(cell)));
      for (List<Piece> cell : cells) {
        List<Run> line = null;
        int lineRow = -1;
        for (Piece piece : cell) {
          if (piece.row != lineRow) {
            line = new ArrayList<>();
            lines.add(line);
            lineRow = piece.row;
          }
          line.addAll(piece.runs);
        }
      }
      row = end + 1;
    }
    return lines;
  }

  // The piece of a row (left to right, apart) that stands under `above`.
  private static Piece under(List<Piece> row, Piece above) {
    int low = 0;
    int high = row.size();
    while (low < high) {
      int mid = (low + high) >>> 1;
      if (row.get(mid).right <= above.left) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    return low < row.size() && row.get(low).left < above.right ? row.get(low) : null;
  }

  private static float leftOf(List<Piece> cell) {
    float left = Float.MAX_VALUE;
    for (Piece piece : cell) {
      left = Math.min(left, piece.left);
    }
    return left;
  }

  private static int find(int[] parent, int i) {
    while (parent[i] != i) {
      parent[i] = parent[parent[i]];
      i = parent[i];
    }
    return i;
  }

  private static void join(int[] parent, int a, int b) {
    parent[find(parent, a)] = find(parent, b);
  }

  // Each line a block: the position sort may order the characters of two
  // lines otherwise than they are read.
  private static void addBlocks(List<List<Run>> lines, List<List<TextPosition>> blocks) {
    for (List<Run> line : lines) {
      List<TextPosition> block = new ArrayList<>();
      for (Run run : line) {
        block.addAll(run.glyphs());
      }
      blocks.add(block);
    }
  }
}
