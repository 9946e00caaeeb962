#pragma once

/** What a closing editor leaves with its processor for the next editor of the same instance
    (the working curve that was never committed, for one). The processor only keeps it and
    hands it over; it never looks inside. Message thread only. */
class EditorMemory
{
public:
    virtual ~EditorMemory() = default;
};
