# bash completion for eqptool: its commands, each command's options, option
# values, equipment files and files of the program's formats where each command
# takes them, the units of the file for show, set and copy, the fields of the file
# after --where, --columns, --sort and --fields, after FIELD= the texts of a coded
# field, and the numbers of the kept copies after kept's --remove.

# _eqptool_files PATTERN...: folders to go into, and the files matching a PATTERN.
_eqptool_files() {
  local IFS=$'\n' pattern
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -d -- "$cur"))
  for pattern; do
    COMPREPLY+=($(compgen -f -X "!$pattern" -- "$cur"))
  done
}

# _eqptool_header PROGRAM FILE [--shown]: the columns of FILE's export, in REPLY, blank-separated.
_eqptool_header() {
  local program=$1
  shift
  REPLY=$("$program" export "$@" --units 1 2>/dev/null | head -n 1)
  REPLY=${REPLY%$'\r'}
  REPLY=${REPLY//,/ }
}

# _eqptool_fields PROGRAM FILE [--shown]: the columns of FILE's export as FIELD=, for set and --where.
_eqptool_fields() {
  _eqptool_header "$@"
  [[ -n $REPLY ]] || return
  compopt -o nospace 2>/dev/null
  COMPREPLY=($(compgen -W "$REPLY" -X index -S = -- "$cur"))
}

# _eqptool_field_list PROGRAM FILE [--shown]: for --columns and --sort, the columns of FILE's export
# after the last comma of the list typed (and its minus, for --sort).
_eqptool_field_list() {
  local before=${cur%"${cur##*,}"} last=${cur##*,} sign=""
  [[ $last == -* ]] && sign=- last=${last#-}
  _eqptool_header "$@"
  [[ -n $REPLY ]] || return
  compopt -o nospace 2>/dev/null
  COMPREPLY=($(compgen -W "$REPLY" -P "$before$sign" -- "$last"))
}

# _eqptool_unquote WORD: what WORD, as typed, stands for, in REPLY, its quoting taken away
# (backslashes, '...' and "..."). REPLY_QUOTE is the quote it leaves open, and REPLY_AT where
# that quote opened (-1 for a word without quotes; the last quote's place after a closed one).
_eqptool_unquote() {
  local word=$1 c i
  REPLY="" REPLY_QUOTE="" REPLY_AT=-1
  for ((i = 0; i < ${#word}; i++)); do
    c=${word:i:1}
    if [[ $REPLY_QUOTE == \' ]]; then
      [[ $c == \' ]] && REPLY_QUOTE="" || REPLY+=$c
    elif [[ $c == \" || ($c == \' && -z $REPLY_QUOTE) ]]; then
      [[ -n $REPLY_QUOTE ]] && REPLY_QUOTE="" || REPLY_QUOTE=$c
      REPLY_AT=$i
    elif [[ $c == \\ ]] && ((i + 1 < ${#word})) && [[ -z $REPLY_QUOTE || ${word:i+1:1} == [\$\`\"\\] ]]; then
      REPLY+=${word:i+1:1}
      ((i++))
    else
      REPLY+=$c
    fi
  done
}

# _eqptool_offer WORD TEXT...: the TEXTs that WORD, as typed, begins, each written so that the
# shell reads it back unchanged, in the quoting WORD opened (none, ' or "); a name never runs as
# code. A quoted reply starts with its quote, which readline puts in place of the one typed, and
# ends open for the closing quote readline adds: in double quotes "$", "`", "\" and '"' are
# escaped and "!" steps out of them (history expansion would read it); in single quotes a quote
# is closed, escaped and opened again. Texts with control characters are offered only unquoted.
_eqptool_offer() {
  local word=$1 typed quote text reply
  shift
  COMPREPLY=()
  _eqptool_unquote "$word"
  typed=$REPLY quote=$REPLY_QUOTE
  # Readline replaces only what follows the word's last quote: nothing is offered unless that
  # is the whole word (no quotes) or all but the quote it opens with.
  [[ $REPLY_AT == -1 || ($REPLY_AT == 0 && -n $quote) ]] || return
  for text; do
    [[ $text == "$typed"* ]] || continue
    case $quote in
      "") printf -v reply %q "$text" ;;
      \')
        [[ $text == *[[:cntrl:]]* ]] && continue
        reply="'${text//\'/\'\\\'\'}"
        ;;
      \")
        [[ $text == *[[:cntrl:]]* ]] && continue
        reply=${text//\\/\\\\}
        reply=${reply//\$/\\\$}
        reply=${reply//\`/\\\`}
        reply=${reply//\"/\\\"}
        reply="\"${reply//!/\"\'!\'\"}"
        ;;
    esac
    # Readline adds no closing quote to a reply that ends in the quote: it gets its own.
    [[ -n $quote && $reply == *"$quote" ]] && reply+=$quote
    COMPREPLY+=("$reply")
  done
}

# _eqptool_units PROGRAM FILE: the names of FILE's units, from the name column of
# its export, without the trailing blanks a name is found without.
_eqptool_units() {
  local line name
  local -a names=()
  while IFS= read -r line; do
    [[ $line =~ ^[0-9]+,(\"([^\"]|\"\")*\"|[^,]*) ]] || continue
    name=${BASH_REMATCH[1]}
    if [[ $name == \"* ]]; then
      name=${name:1:${#name}-2}
      name=${name//\"\"/\"}
    fi
    while [[ $name == *" " ]]; do name=${name% }; done
    [[ -n $name ]] && names+=("$name")
  done < <("$1" export "$2" 2>/dev/null)
  _eqptool_offer "$cur" "${names[@]}"
}

# _eqptool_labels PROGRAM FIELD: the texts FIELD's codes show as; none for a number.
_eqptool_labels() {
  local -a labels
  mapfile -t labels < <("$1" --list-labels "$2" 2>/dev/null)
  _eqptool_offer "$cur" "${labels[@]}"
}

# _eqptool_formats PROGRAM COMMAND [--files]: the formats COMMAND's --format takes, as the program
# lists them; with --files the folders and the files of those formats, in any letter case.
_eqptool_formats() {
  local name ending pattern c i
  local -a names=() patterns=()
  while read -r name ending; do
    names+=("$name")
    pattern="*"
    for ((i = 0; i < ${#ending}; i++)); do
      c=${ending:i:1}
      if [[ $c == [[:alpha:]] ]]; then pattern+="[${c^^}${c,,}]"; else pattern+=$c; fi
    done
    patterns+=("$pattern")
  done < <("$1" --list-formats "$2" 2>/dev/null)
  if [[ $3 == --files ]]; then
    _eqptool_files "${patterns[@]}"
  else
    COMPREPLY=($(compgen -W "${names[*]}" -- "$cur"))
  fi
}

# _eqptool_kept PROGRAM FILE | PROGRAM --orphans: the numbers of the copies kept lists.
_eqptool_kept() {
  local program=$1 line
  local -a numbers=()
  shift
  while IFS= read -r line; do
    [[ $line =~ ^([0-9]+)\.\  ]] && numbers+=("${BASH_REMATCH[1]}")
  done < <("$program" kept "$@" 2>/dev/null)
  COMPREPLY=($(compgen -W "${numbers[*]}" -- "$cur"))
}

_eqptool() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  # "--output=FILE" arrives as three words: --output, = and FILE.
  if [[ $cur == = ]]; then
    cur=""
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  local eqp='*.[Ee][Qq][Pp]'

  # The command, the arguments before the cursor without the options, --shown, --all,
  # --orphans, and whether set has a selection of units (then it takes no UNIT).
  local command="" shown="" all="" orphans="" selected="" options_end="" i word
  local -a arguments=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word == = ]]; then
      ((i++))  # "FIELD=VALUE" arrives as three words too: the value goes with its field
      continue
    fi
    if [[ -z $command ]]; then
      [[ $word == -* ]] || command=$word
    elif [[ -n $options_end || $word != -?* ]]; then
      _eqptool_unquote "$word"  # a file's name as the program will get it
      [[ $word == \~/* ]] && REPLY=$HOME/${REPLY#\~/}
      arguments+=("$REPLY")
    else
      case $word in
        --) options_end=1 ;;
        -s | --shown) shown=--shown ;;
        -a | --all) all=1 ;;
        --orphans) orphans=--orphans ;;
        -u | --units | --name | -w | --where) selected=1 ;&
        -o | --output | -f | --format | --remove | -c | --columns | --sort | --fields)
          ((i++))  # the option's value
          [[ ${COMP_WORDS[i]} == = ]] && ((i++))
          ;;
      esac
    fi
  done

  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "export import diff show list set copy merge kept --help --version" -- "$cur"))
    return
  fi
  local options
  case $command in
    export) options="-o --output -s --shown -f --format -u --units --name -w --where -c --columns --sort" ;;
    import) options="-n --dry-run -s --shown -f --format --ignore-unknown --force" ;;
    diff) options="-s --shown -u --units --name -w --where" ;;
    show) options="-a --all -r --raw -s --shown -u --units --name -w --where" ;;
    list) options="-s --shown -f --format -u --units --name -w --where -c --columns --sort" ;;
    set) options="-s --shown -n --dry-run -u --units --name -w --where --clamp --force" ;;
    copy) options="-n --dry-run --fields --with-name --force" ;;
    merge) options="-o --output --conflicts --force" ;;
    kept) options="--remove --all --orphans" ;;
    *) return ;;
  esac

  if [[ -z $options_end ]]; then
    case $prev in
      -o | --output)
        if [[ $command == merge ]]; then _eqptool_files "$eqp"; else _eqptool_formats "${COMP_WORDS[0]}" "$command" --files; fi
        return
        ;;
      -f | --format)
        _eqptool_formats "${COMP_WORDS[0]}" "$command"
        return
        ;;
      -u | --units | --name | --fields) return ;;
      --remove)
        if [[ -n $orphans ]]; then
          _eqptool_kept "${COMP_WORDS[0]}" --orphans
        elif [[ -n ${arguments[0]} ]]; then
          _eqptool_kept "${COMP_WORDS[0]}" "${arguments[0]}"
        fi
        return
        ;;
      -w | --where)
        [[ -n ${arguments[0]} ]] && _eqptool_fields "${COMP_WORDS[0]}" "${arguments[0]}" $shown
        return
        ;;
      -c | --columns | --sort)
        [[ -n ${arguments[0]} ]] && _eqptool_field_list "${COMP_WORDS[0]}" "${arguments[0]}" $shown
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "$options -h --help" -- "$cur"))
      return
    fi
  fi
  # A --where's FIELD= is three words back: --where, FIELD and =.
  local where=""
  for word in "${COMP_WORDS[COMP_CWORD - 2]}" "${COMP_WORDS[COMP_CWORD - 3]}"; do
    [[ $word == -w || $word == --where ]] && where=1
  done
  if [[ ($command == set || -n $where) && (${COMP_WORDS[COMP_CWORD]} == = || ${COMP_WORDS[COMP_CWORD - 1]} == =) ]]; then
    # After FIELD=, of an assignment or of --where: the texts of a coded field; numbers have no list.
    [[ -n $shown ]] && _eqptool_labels "${COMP_WORDS[0]}" "$prev"
    return
  fi
  case $command:${#arguments[@]} in
    export:0 | import:0 | diff:[01] | show:0 | list:0 | set:0 | copy:0 | merge:[012]) _eqptool_files "$eqp" ;;
    kept:0) [[ -n $orphans ]] || _eqptool_files "$eqp" ;;
    import:1) _eqptool_formats "${COMP_WORDS[0]}" import --files ;;
    show:*) [[ -n $all ]] || _eqptool_units "${COMP_WORDS[0]}" "${arguments[0]}" ;;
    copy:*) _eqptool_units "${COMP_WORDS[0]}" "${arguments[0]}" ;;
    set:1) if [[ -n $selected ]]; then _eqptool_fields "${COMP_WORDS[0]}" "${arguments[0]}" $shown; else _eqptool_units "${COMP_WORDS[0]}" "${arguments[0]}"; fi ;;
    set:*) _eqptool_fields "${COMP_WORDS[0]}" "${arguments[0]}" $shown ;;
  esac
}
complete -F _eqptool eqptool
