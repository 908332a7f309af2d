// A ring of records linked through their next and previous fields, with the
// newest record at its head.
#pragma once

namespace vorlak::gfx {

template <typename Record>
void LinkIntoRing(Record*& head, Record* record) {
  if (head == nullptr) {
    record->next = record->previous = record;
  } else {
    record->next = head;
    record->previous = head->previous;
    head->previous->next = record;
    head->previous = record;
  }
  head = record;
}

template <typename Record>
void UnlinkFromRing(Record*& head, Record* record) {
  if (record->next == record) {
    head = nullptr;
  } else {
    record->previous->next = record->next;
    record->next->previous = record->previous;
    if (head == record) head = record->next;
  }
  record->next = record->previous = nullptr;
}

}  // namespace vorlak::gfx
