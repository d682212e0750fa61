#pragma once
// The class's history for undo and redo: a list of steps, each the changes
// one action of the teacher made (a cell entry with its points and page flag,
// a visit of the grade options editor, Alphabetize, ...). Attached to the
// Gradebook as its recorder, it hears every change; a step opens with the
// first change of an action and closes when the action ends. Undo and redo
// make the changes again through the Gradebook's own functions, so the
// revision moves on as for any change.
//
// It also keeps, for the recovery copy's change log, what happened since the
// log last took it: the changes, the undos and redos, the steps' names.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/class_change.h"
#include "model/gradebook.h"

namespace mkt {

// At least this many steps are kept, unless together they hold more than
// kMostKeptChanges changes; older steps are then dropped, the newest kept.
inline constexpr std::size_t kMostKeptSteps = 1200;
inline constexpr std::size_t kMostKeptChanges = 6000;

// What a step that took the class out of its files (New File, New Period)
// remembers of them, so undo can give them back and redo take them away: the
// open class's own record, which the history keeps without looking inside.
struct StepFiles {
  StepFiles() = default;
  StepFiles(const StepFiles&) = delete;
  StepFiles& operator=(const StepFiles&) = delete;
  virtual ~StepFiles() = default;
};

struct HistoryStep {
  std::uint32_t first = 0;  // index of its first change
  std::uint64_t id = 0;     // never used again in this history
  std::string name;         // the action's name, or empty for a cell entry
  // Kept in memory only: a step brought back from a recovery copy has none.
  std::shared_ptr<const StepFiles> files;

  bool operator==(const HistoryStep&) const = default;
};

// Everything the history holds, as the recovery copy writes it down.
struct HistoryData {
  std::vector<Change> changes;  // every step's, in order
  std::vector<HistoryStep> steps;
  std::uint64_t done = 0;     // steps[0, done) are done, the rest undone (to redo)
  std::uint64_t baseId = 0;   // the class before the first step kept
  std::uint64_t savedId = 0;  // the step after which the class is the one in its files
  std::uint64_t nextId = 1;

  bool operator==(const HistoryData&) const = default;
};

// What the change log has not yet written.
enum class HistoryEventKind : std::uint8_t { kChange = 1, kUndo, kRedo, kName };
struct HistoryEvent {
  HistoryEventKind kind = HistoryEventKind::kChange;
  bool newStep = false;  // kChange: the first change of a new step
  Change change;         // kChange
  std::string name;      // kName
};

class UndoHistory final : public ChangeRecorder {
 public:
  void Record(const Change& change) override;
  // A class taken whole (Load File, a recovered copy): a new history.
  void ClassReplaced() override;

  // The action ended: its step, if it made one, is closed.
  void EndAction();
  // Names the open step (a menu action's name); nothing without one.
  void NameStep(std::string_view name);
  // The open step moved the class out of its files; false, keeping nothing,
  // when no step is open (the action changed nothing in the class).
  bool AttachFiles(std::shared_ptr<const StepFiles> files);

  // Takes back the last step done, or makes the last step undone again, on
  // book; the step's index, or -1 when there is none.
  int Undo(Gradebook& book);
  int Redo(Gradebook& book);
  std::span<const Change> StepChanges(int step) const;
  const std::string& StepName(int step) const;
  // What the step remembers of the files it left, or nullptr.
  const StepFiles* FilesOf(int step) const;

  // No step; the class as it is now counts as the one in its files.
  void Reset();
  // The class as it is now is the one in its files (saved), or in none (a
  // new class begun from it): no undo or redo reaches a saved state then.
  void MarkSaved();
  void ForgetSaved();
  bool AtSaved() const { return TopId() == data_.savedId; }

  const HistoryData& Data() const { return data_; }
  // The history as written down; false, leaving it empty, when the data do not
  // hold together.
  bool Restore(HistoryData data);

  // The change log's side: events are kept while logging is on. Past
  // kMostEvents, or after a new history, they are dropped and Overflowed()
  // says the log must start again from a whole copy.
  void SetLogging(bool on);
  const std::vector<HistoryEvent>& Events() const { return events_; }
  bool Overflowed() const { return overflowed_; }
  void EventsTaken();
  static constexpr std::size_t kMostEvents = 512;

 private:
  std::uint64_t TopId() const;
  void Log(HistoryEvent event);
  void DropOldSteps();

  HistoryData data_;
  bool open_ = false;      // the last step takes the action's changes
  bool applying_ = false;  // undo or redo at work: their changes are no new step
  bool logging_ = false;
  bool overflowed_ = false;
  std::vector<HistoryEvent> events_;
};

}  // namespace mkt
