/*
 * Groups recorded changes into steps that lie end to end in one flat list, each step storing only
 * where it begins. The first change after an action ends opens a step, and done divides the steps
 * made from those undone. Undo and Redo replay a step through the Gradebook while applying_ keeps
 * the replay from being recorded. The saved state is marked by step id, not index, so it stays
 * right when old steps are dropped. Once overflowed_ is set, nothing more is logged until
 * EventsTaken.
 */
#include "model/undo_history.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace mkt {
namespace {

// Restore refuses data whose nextId has reached this value, so no step it accepts can carry it as
// an id.
constexpr std::uint64_t kNoStep = std::numeric_limits<std::uint64_t>::max();

}  // namespace

void UndoHistory::Record(const Change& change) {
  if (applying_) return;
  bool newStep = false;
  if (!open_) {
    // A new step: what was undone can no longer be redone.
    if (data_.done < data_.steps.size()) {
      // With steps beginning at changes 0, 3 and 5 and one step done, the changes from index 3 on
      // go and one step stays.
      data_.changes.resize(data_.steps[data_.done].first);
      data_.steps.resize(data_.done);
    }
    // Must come before the push: the new step's first index is then taken from the shortened list,
    // and the new step itself cannot be dropped.
    DropOldSteps();
    data_.steps.push_back(
        {static_cast<std::uint32_t>(data_.changes.size()), data_.nextId++, std::string(), nullptr});
    data_.done = data_.steps.size();
    open_ = true;
    newStep = true;
  }
  data_.changes.push_back(change);
  Log({HistoryEventKind::kChange, newStep, change, {}});
}

void UndoHistory::ClassReplaced() {
  Reset();
}

void UndoHistory::EndAction() {
  open_ = false;
}

void UndoHistory::NameStep(std::string_view name) {
  if (!open_ || data_.steps.empty()) return;
  data_.steps.back().name = std::string(name);
  Log({HistoryEventKind::kName, false, {}, std::string(name)});
}

bool UndoHistory::AttachFiles(std::shared_ptr<const StepFiles> files) {
  if (!open_ || data_.steps.empty()) return false;
  data_.steps.back().files = std::move(files);
  return true;
}

int UndoHistory::Undo(Gradebook& book) {
  // A change recorded after the undo must open a step of its own rather than join the one taken
  // back.
  EndAction();
  if (data_.done == 0) return -1;
  const int step = static_cast<int>(data_.done - 1);
  const std::span<const Change> changes = StepChanges(step);
  applying_ = true;
  // Last change first: where one action changed a cell twice, its earliest state must be put back
  // last.
  for (auto change = changes.rbegin(); change != changes.rend(); ++change)
    book.Apply(*change, true);
  applying_ = false;
  --data_.done;
  Log({HistoryEventKind::kUndo, false, {}, {}});
  return step;
}

int UndoHistory::Redo(Gradebook& book) {
  EndAction();
  if (data_.done >= data_.steps.size()) return -1;
  const int step = static_cast<int>(data_.done);
  applying_ = true;
  for (const Change& change : StepChanges(step)) book.Apply(change, false);
  applying_ = false;
  ++data_.done;
  Log({HistoryEventKind::kRedo, false, {}, {}});
  return step;
}

std::span<const Change> UndoHistory::StepChanges(int step) const {
  const auto index = static_cast<std::size_t>(step);
  const std::size_t first = data_.steps[index].first;
  // With steps beginning at 0 and 3 and seven changes in all, step 0 covers 0 to 2 and step 1
  // covers 3 to 6.
  const std::size_t end =
      index + 1 < data_.steps.size() ? data_.steps[index + 1].first : data_.changes.size();
  return {data_.changes.data() + first, end - first};
}

const std::string& UndoHistory::StepName(int step) const {
  return data_.steps[static_cast<std::size_t>(step)].name;
}

const StepFiles* UndoHistory::FilesOf(int step) const {
  return data_.steps[static_cast<std::size_t>(step)].files.get();
}

void UndoHistory::Reset() {
  const std::uint64_t nextId = data_.nextId;
  data_ = HistoryData();
  // An unused id for the base keeps ids of the old history from matching: with nextId 8, base and
  // saved become 8 and the next step gets 9.
  data_.baseId = nextId;
  data_.savedId = nextId;
  data_.nextId = nextId + 1;
  open_ = false;
  events_.clear();
  overflowed_ = true;
}

void UndoHistory::MarkSaved() {
  data_.savedId = TopId();
  events_.clear();
  overflowed_ = true;
}

void UndoHistory::ForgetSaved() {
  data_.savedId = kNoStep;
  events_.clear();
  overflowed_ = true;
}

bool UndoHistory::Restore(HistoryData data) {
  bool fits = data.done <= data.steps.size() && data.baseId < data.nextId &&
              data.nextId != kNoStep && (data.steps.empty() || data.steps[0].first == 0);
  std::uint64_t lastId = data.baseId;
  std::uint32_t lastFirst = 0;
  // The address test exempts the first step, whose index 0 cannot exceed the 0 lastFirst starts
  // from.
  for (const HistoryStep& step : data.steps) {
    // Every step holds at least one change.
    fits = fits && step.id > lastId && step.id < data.nextId &&
           (step.first > lastFirst || &step == data.steps.data()) &&
           step.first < data.changes.size();
    lastId = step.id;
    lastFirst = step.first;
  }
  for (const Change& change : data.changes) fits = fits && ChangeFits(change);
  if (!fits) {
    Reset();
    return false;
  }
  data_ = std::move(data);
  open_ = false;
  events_.clear();
  overflowed_ = true;
  return true;
}

void UndoHistory::SetLogging(bool on) {
  logging_ = on;
  events_.clear();
  overflowed_ = true;
}

void UndoHistory::EventsTaken() {
  events_.clear();
  overflowed_ = false;
}

std::uint64_t UndoHistory::TopId() const {
  return data_.done == 0 ? data_.baseId : data_.steps[data_.done - 1].id;
}

void UndoHistory::Log(HistoryEvent event) {
  if (!logging_ || overflowed_) return;
  // The event that finds the log full is lost with the others, since a log with a gap could not be
  // replayed.
  if (events_.size() >= kMostEvents) {
    events_.clear();
    overflowed_ = true;
    return;
  }
  events_.push_back(std::move(event));
}

// In batches of a tenth, so a long session moves the kept changes now and
// then rather than at every step.
void UndoHistory::DropOldSteps() {
  std::vector<HistoryStep>& steps = data_.steps;
  if (steps.size() < kMostKeptSteps && data_.changes.size() < kMostKeptChanges) return;
  std::size_t drop = 0;
  // Both limits must be met: 1200 steps of two changes come down to 1080, and the changes kept may
  // not exceed 5400. A single huge step can therefore empty the history.
  while (drop < steps.size() &&
         (steps.size() - drop > kMostKeptSteps - kMostKeptSteps / 10 ||
          data_.changes.size() - steps[drop].first > kMostKeptChanges - kMostKeptChanges / 10)) {
    ++drop;
  }
  // Every step left is done: a new step has just dropped the undone ones.
  drop = std::min<std::size_t>(drop, data_.done);
  if (drop == 0) return;
  const std::uint32_t firstKept =
      drop < steps.size() ? steps[drop].first : static_cast<std::uint32_t>(data_.changes.size());
  // Undoing everything kept now ends at the state after the last dropped step, so AtSaved still
  // recognises that state if it was the saved one.
  data_.baseId = steps[drop - 1].id;
  data_.changes.erase(data_.changes.begin(), data_.changes.begin() + firstKept);
  steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(drop));
  for (HistoryStep& step : steps) step.first -= firstKept;
  data_.done -= drop;
}

}  // namespace mkt
