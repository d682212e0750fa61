/* The floor the measurements compare marktally with: a grid of 20 students
 * (last name, first name, eight grade cells) that answers each read of keys
 * with one write of just the cells those keys change: the cursor's old cell
 * and its new one, the digits typed. No statistics line, no averages, no
 * files. It writes each changed cell's characters in the colours marktally
 * shows them in (white on black, the cursor's cell black on light grey),
 * moves by the shortest of an absolute address, a column address or a
 * relative move, and sets colours only where they change. The sequences are
 * xterm's, the terminal the measurements run in.
 *
 * Keys: the arrows (ESC O x or ESC [ x), digits, Enter (stores and moves
 * down); q or the end of input ends it.
 */

#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

enum { ROWS = 20, FIRST_ROW = 5, COLUMNS = 10, NAME_WIDTH = 15, GRADE_WIDTH = 4 };

static const char *const NORMAL = "\x1b[37;40m";
static const char *const CURSOR = "\x1b[30;47m";

static char cells[ROWS][COLUMNS][NAME_WIDTH + 1];
static int row, column;          /* the cursor's cell */
static int editing, typed;       /* a grade being typed, and its length */
static int atRow, atColumn;      /* where the terminal's cursor is, 1-based */
static const char *pen;          /* the colours last set */
static char out[8192];
static size_t length;

static void add(const char *text) {
  size_t n = strlen(text);
  if (length + n < sizeof out) {
    memcpy(out + length, text, n);
    length += n;
  }
}

static int screenColumn(int c) {
  if (c == 0) return 5;
  if (c == 1) return 20;
  return 40 + 5 * (c - 2);
}

static int widthOf(int c) { return c < 2 ? NAME_WIDTH : GRADE_WIDTH; }

static void moveTo(int r, int c) {
  char best[32], other[32];
  if (r == atRow && c == atColumn) return;
  snprintf(best, sizeof best, "\x1b[%d;%dH", r, c);
  if (r == atRow) {
    snprintf(other, sizeof other, "\x1b[%dG", c);
    if (strlen(other) < strlen(best)) strcpy(best, other);
    if (c < atColumn && atColumn - c <= 4) {
      memset(other, '\b', (size_t)(atColumn - c));
      other[atColumn - c] = '\0';
      if (strlen(other) < strlen(best)) strcpy(best, other);
    }
  } else if (r == atRow + 1 && c <= atColumn && atColumn - c <= 4) {
    other[0] = '\n';
    memset(other + 1, '\b', (size_t)(atColumn - c));
    other[1 + atColumn - c] = '\0';
    if (strlen(other) < strlen(best)) strcpy(best, other);
  }
  add(best);
  atRow = r;
  atColumn = c;
}

static void setPen(const char *colors) {
  if (pen == colors) return;
  add(colors);
  pen = colors;
}

static void drawCell(int r, int c, const char *colors) {
  char text[NAME_WIDTH + 1];
  snprintf(text, sizeof text, "%-*s", widthOf(c), cells[r][c]);
  moveTo(FIRST_ROW + r, screenColumn(c));
  setPen(colors);
  add(text);
  atColumn += widthOf(c);
}

static void moveCursor(int r, int c) {
  if (r < 0 || r >= ROWS || c < 0 || c >= COLUMNS) return;
  drawCell(row, column, NORMAL);
  row = r;
  column = c;
  drawCell(row, column, CURSOR);
}

static void typeDigit(char digit) {
  char text[2] = {digit, '\0'};
  if (column < 2 || typed >= GRADE_WIDTH - 1) return;
  if (!editing) {
    editing = 1;
    typed = 0;
    cells[row][column][0] = '\0';
    moveTo(FIRST_ROW + row, screenColumn(column));
    setPen(NORMAL);
  }
  cells[row][column][typed++] = digit;
  cells[row][column][typed] = '\0';
  add(text);
  ++atColumn;
}

/* The grade typed stays; the cursor goes to the next student. */
static void enter(void) {
  editing = 0;
  if (row + 1 < ROWS) {
    moveCursor(row + 1, column);
  } else {
    drawCell(row, column, NORMAL);
  }
}

/* One key from the front of the input; gives the bytes it took. */
static size_t key(const char *in, size_t n) {
  if (n >= 3 && in[0] == '\x1b' && (in[1] == 'O' || in[1] == '[')) {
    if (editing) enter();
    switch (in[2]) {
      case 'A': moveCursor(row - 1, column); break;
      case 'B': moveCursor(row + 1, column); break;
      case 'C': moveCursor(row, column + 1); break;
      case 'D': moveCursor(row, column - 1); break;
      default: break;
    }
    return 3;
  }
  if (in[0] >= '0' && in[0] <= '9') typeDigit(in[0]);
  if (in[0] == '\r' && editing) enter();
  return 1;
}

static void drawAll(void) {
  add("\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J");
  atRow = atColumn = 1;
  for (int r = 0; r < ROWS; ++r) {
    for (int c = 0; c < COLUMNS; ++c) drawCell(r, c, r == 0 && c == 0 ? CURSOR : NORMAL);
  }
}

int main(void) {
  struct termios settings;
  char in[4096];
  if (tcgetattr(0, &settings) == 0) {
    cfmakeraw(&settings);
    tcsetattr(0, TCSANOW, &settings);
  }
  /* The class the measurements type into marktally: names, g1 and g2. */
  for (int r = 0; r < ROWS; ++r) {
    snprintf(cells[r][0], sizeof cells[r][0], "Last%d", r + 1);
    snprintf(cells[r][1], sizeof cells[r][1], "First%d", r + 1);
    snprintf(cells[r][2], sizeof cells[r][2], "%d", 60 + r + 1);
    snprintf(cells[r][3], sizeof cells[r][3], "%d", 70 + r + 1);
  }
  drawAll();
  if (write(1, out, length) < 0) return 1;
  for (;;) {
    ssize_t n = read(0, in, sizeof in);
    if (n <= 0) return 0;
    length = 0;
    if (memchr(in, 'q', (size_t)n) != NULL) return 0;
    for (size_t at = 0; at < (size_t)n;) at += key(in + at, (size_t)n - at);
    if (length > 0 && write(1, out, length) < 0) return 1;
  }
}
