"""The binding generator: parse (description -> model), model, emit (model -> C++)."""
