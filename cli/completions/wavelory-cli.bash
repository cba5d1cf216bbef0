# bash completion for wavelory-cli

# Completes the paths under $cur that are folders or files whose name matches
# the pattern $1 in any case (movies are often named .SWF or .Flv).
_wavelory_cli_paths()
{
    local path IFS=$'\n'
    compopt -o filenames 2>/dev/null
    for path in $(compgen -f -- "$cur"); do
        [[ -d ${path/#\~\//$HOME/} || ${path,,} == $1 ]] && COMPREPLY+=("$path")
    done
}

_wavelory_cli()
{
    # The options of each command; the command names are the keys.
    local -A options=(
        [convert]="--to --bitrate --names --jobs -j --json -o --output-dir --overwrite --resume --tag --gapless --checksums"
        [info]="--json"
        [merge]="--force -o --output"
    )
    local global="--help -h --version"
    # Options every command takes.
    local common="--quiet -q --verbose -v"

    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion -s || return
    else
        words=("${COMP_WORDS[@]}") cword=$COMP_CWORD
        cur=${words[cword]} prev=${words[cword - 1]}
        # bash splits "--to=w" into "--to" "=" "w".
        if [[ $cur == = ]]; then
            cur=
        elif [[ $prev == = ]]; then
            prev=${words[cword - 2]}
        fi
    fi

    # The values of the options that take one.
    case $prev in
        --to) COMPREPLY=($(compgen -W "mp3 wav flac original" -- "$cur")); return ;;
        --bitrate)
            COMPREPLY=($(compgen -W "8 16 24 32 40 48 56 64 80 96 112 128 144 160 192 224 256 320" -- "$cur"))
            return ;;
        --names) COMPREPLY=($(compgen -W "numbers symbols" -- "$cur")); return ;;
        -o | --output | --resume) _wavelory_cli_paths '*'; return ;;
        --output-dir) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- "$cur")); return ;;
        -j | --jobs) return ;;
    esac

    local word command= ended=
    for word in "${words[@]:1:cword-1}"; do
        if [[ $word == -- ]]; then
            ended=1
        elif [[ ! $command && $word && ${options[$word]+set} ]]; then
            command=$word
        fi
    done

    if [[ ! $command && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$global" -- "$cur"))
    elif [[ ! $command ]]; then
        COMPREPLY=($(compgen -W "${!options[*]}" -- "$cur"))
    elif [[ $cur == -* && ! $ended ]]; then
        COMPREPLY=($(compgen -W "$global $common ${options[$command]}" -- "$cur"))
    elif [[ $command == merge ]]; then
        _wavelory_cli_paths '*.mp3'
    else
        _wavelory_cli_paths '*.@(swf|flv)'
    fi
}

complete -F _wavelory_cli wavelory-cli
