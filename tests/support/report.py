"""The ending of the scripted tests: their problems listed, one a line, then a
summary line, and the exit status."""


def report(problems, summary=None):
    """Prints each of `problems`, then `summary` when given; returns the exit
    status: 1 when there are problems, else 0."""
    for p in problems:
        print(p)
    if summary is not None:
        print(summary)
    return 1 if problems else 0
